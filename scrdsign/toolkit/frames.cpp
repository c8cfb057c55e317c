// PLACEHOLDER: frames land with the toolkit work.
#include "toolkit.h"
void Shadow(const char*, int, int, int) {}
