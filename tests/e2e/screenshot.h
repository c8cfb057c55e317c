// Screenshots of the real window for the end-to-end checkers.
#pragma once

#include <cstdint>
#include <vector>

using Rgb = std::vector<uint32_t>;  // 640 * 480 0x00RRGGBB, row by row

// Reads a PNG screenshot of the window at scale 1 into `out`; prints why and
// returns false when it cannot be read or is not 640 x 480.
bool ReadPng(const char* path, Rgb& out);
