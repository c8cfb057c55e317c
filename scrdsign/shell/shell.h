// Start-up and the order of the screens.
#pragma once

// Starts graphics mode; returns only on success. On failure prints the
// graphics error on standard output, waits for a key and exits with code 1.
void GDrv();

// The start screen: the banner at the top left, the web and mail pictures
// with their two lines along the bottom. Drawn once; nothing clears it.
void DrawStartScreen();

// The whole run, from registering the fonts to closegraph; returns the exit
// code (0 once graphics mode was reached).
int RunZentrello();
