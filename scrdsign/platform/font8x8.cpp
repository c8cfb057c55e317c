// PLACEHOLDER until the code page 437 table lands.
#include "fonts.h"
const uint8_t kFont8x8[256][8] = {};
