// Console and timing services: keys, the millisecond clock and the speaker.
//
// Keys typed ahead are never discarded: they reach the next getch in the
// order they were typed. While graphics mode is on, every wait (getch, kbhit,
// delay) is also where the latest picture reaches the screen.
#pragma once

// Waits for a key and returns its code without echo. An extended key (arrows,
// function keys, Alt combinations) gives 0, and its scan code on the next call.
// Before initgraph, or after closegraph, reads one key from the text console
// the program was started from; returns 0 at once where there is none (a
// standard input that is not a terminal, a browser, a test).
int getch();
// As getch, for a message that must be read before a key can close it:
// waits for a key pressed once the screen has shown its latest picture for
// `shown_ms` milliseconds. Keys typed ahead, pressed sooner, or sent by a
// key held down (auto-repeat) are dropped, and so is a second code that
// getch still owes. An extended key gives 0 and then its scan code, as
// from getch.
int getch_fresh(unsigned shown_ms);
// Nonzero when a key is waiting; the key is not taken.
int kbhit();
// Waits ms milliseconds. Keys typed meanwhile are kept.
void delay(unsigned ms);
// Says that the program is working without waiting; call it in every step
// of a long loop that neither draws much nor waits (the template expander's).
// About once per display frame it lets the latest picture reach the screen
// and the window take in its events, so the window stays alive and a close
// request is acted on. Costs a counter between clock readings: the clock is
// read once per some thousands of calls (fewer when each call stands for
// more work, so a reading still comes every millisecond or so). Takes no key.
void keepalive();
// Starts a square-wave tone of hz hertz; nosound() stops it.
void sound(unsigned hz);
void nosound();
