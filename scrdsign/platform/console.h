// Console and timing services: keys, the millisecond clock and the speaker.
//
// Keys typed ahead are never discarded: they reach the next getch in the
// order they were typed. While graphics mode is on, every wait (getch, kbhit,
// delay) is also where the latest picture reaches the screen.
#pragma once

// Waits for a key and returns its code without echo. An extended key (arrows,
// function keys, Alt combinations) gives 0, and its scan code on the next call.
// Before initgraph, or after closegraph, reads one key from a terminal on
// standard input; returns 0 at once when standard input is not a terminal.
int getch();
// Nonzero when a key is waiting; the key is not taken.
int kbhit();
// Waits ms milliseconds. Keys typed meanwhile are kept.
void delay(unsigned ms);
// Starts a square-wave tone of hz hertz; nosound() stops it.
void sound(unsigned hz);
void nosound();
