// A table of ten short rows whose completion message takes four lines: the
// eight of folder-line and two more; one row a line, as the build writes a
// table.
// clang-format off
#include "../folder-line/targets_table.h"
{"i.scr", "i.ml", "I.ML", Language::Verbatim},
{"j.scr", "j.hs", "J.HS", Language::Verbatim},
