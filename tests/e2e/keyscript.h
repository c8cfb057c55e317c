// Key scripts of the end-to-end checkers: the keys a real window or page
// was sent, scripted on the headless backend so that the same program draws
// (and writes) what the real one should have.
#pragma once

#include <string>

// Scripts a comma-separated list of key tokens: xdotool key names (Return,
// Escape, BackSpace, space, Tab, Up, Down, Left, Right, alt+n) and t:TEXT
// for typed text, UTF-8, each character as its code page 437 byte (one
// without such a byte is dropped, as the real keyboards drop it). Keys
// after alt+n are pressed while the generation run's messages show, each a
// virtual second after the one before. Prints and returns false at the
// first token it does not know.
bool ScriptKeys(const std::string& keys);

// Runs the whole program on the headless backend in the current folder,
// on the keys scripted so far: true when it ended by itself, false when it
// stopped for want of keys (a getch with none left, or a blink past the
// idle limit).
bool RunProgramOnKeys();
