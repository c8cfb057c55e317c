// The codes getch returns for the keys the program acts on, named. An
// extended key (an arrow, an Alt combination) comes as two codes:
// kKeyExtendedFirst, then on the next call its scan code (kScan...).
#pragma once

constexpr int kKeyExtendedFirst = 0;
constexpr int kKeyCtrlA = 1;
constexpr int kKeyBackspace = 8;
constexpr int kKeyTab = 9;
constexpr int kKeyEnter = 13;
constexpr int kKeyEsc = 27;
constexpr int kKeySpace = 32;

constexpr int kScanAltN = 49;
constexpr int kScanUp = 72;
constexpr int kScanLeft = 75;
constexpr int kScanRight = 77;
constexpr int kScanDown = 80;
