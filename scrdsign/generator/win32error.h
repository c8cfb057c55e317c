// Windows' errors as the run's error codes, for the two places that call
// the system on Windows: the expander's writes and the storing of the
// outputs (outputfile_win32.cpp, which defines it).
#pragma once

#include <windows.h>

#include <cerrno>

#include "buildmenu.h"

namespace win32error {

// The run's error code for a Windows error: an errno where one says the
// same, kInUse and kReadOnlyFile where none does. (Defined once, in
// outputfile_win32.cpp: its switch is a table that every inlined copy
// would repeat.)
int ErrorOf(DWORD error);

}  // namespace win32error
