// The CPU time the measuring tools read of their own process, from the
// system's own call: cpu_time_posix.cpp (getrusage) or, in the Windows
// build, windows/cpu_time_win32.cpp (GetProcessTimes).
#pragma once

// This process's CPU time, user and system together, in milliseconds.
double CpuMs();
