// The codes getch returns for the keys the program acts on, named. An
// extended key (an arrow, an Alt combination) comes as two codes:
// kKeyExtendedFirst, then on the next call its scan code (kScan...).
#pragma once

constexpr int kKeyExtendedFirst = 0, kKeyCtrlA = 1, kKeyBackspace = 8, kKeyTab = 9;
constexpr int kKeyEnter = 13, kKeyEsc = 27, kKeySpace = 32;
constexpr int kScanAltN = 49, kScanUp = 72, kScanLeft = 75, kScanRight = 77, kScanDown = 80;
