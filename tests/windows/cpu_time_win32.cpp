// The process's CPU time through GetProcessTimes. Wine answers 0 there, so
// the Windows measurements also read the process's time from /proc.
#include <windows.h>

#include "cpu_time.h"

double CpuMs() {
    FILETIME created, ended, kernel, user;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &ended, &kernel, &user)) return 0;
    auto ms = [](const FILETIME& time) {  // 100 ns units
        return static_cast<double>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) |
                                   time.dwLowDateTime) /
               1e4;
    };
    return ms(kernel) + ms(user);
}
