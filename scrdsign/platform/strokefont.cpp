// PLACEHOLDER until the stroked fonts land.
#include "fonts.h"
struct StrokeFont { int unused; };
const StrokeFont kSmallStrokeFont = {0};
const StrokeFont kGothicStrokeFont = {0};
void stroke_draw_text(const StrokeFont&, int, int, const char*, int, int, int) {}
int stroke_text_width(const StrokeFont&, const char*, int, int) { return 0; }
int stroke_text_height(const StrokeFont&, int, int) { return 0; }
