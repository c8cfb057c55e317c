// Code page 437 text: the bytes getch returns for typed characters, from
// Unicode and UTF-8, and the character each byte shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The code page 437 byte of a Unicode code point, or 0 where code page 437
// has no printable character for it (control codes, and the picture glyphs
// of codes 1-31 and 127, are never typed).
int cp437_from_unicode(uint32_t code_point);

// The code page 437 bytes of a UTF-8 text, in order; characters without a
// code page 437 byte and malformed UTF-8 are dropped. The printable code
// points dropped go to `refused`, when given, in order.
std::vector<int> cp437_from_utf8(const std::string& utf8, std::vector<uint32_t>* refused = nullptr);

// The Unicode code point that code page 437 shows for `byte` (0-255).
uint32_t unicode_of_cp437(int byte);
