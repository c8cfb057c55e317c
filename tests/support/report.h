// The lines every check program prints, the same as the Python checks'
// (tests/e2e/support/report.py):
//     ok: WHAT        a check that held
//     note: WHAT      something worth knowing that is no failure
//     FAIL: WHAT      a check that failed (the program goes on where it can)
//     SKIP: WHY       the check cannot run here; exit code 77
//     PASS: NAME      the last line when nothing failed; exit code 0
//     FAIL: NAME: N check(s) failed   the last line otherwise; exit code 1
// A program has one report: these are plain procedures over its count of
// failures.
#pragma once

#include <string>

namespace report {

constexpr int kSkipped = 77;  // CTest's SKIP_RETURN_CODE for every check

void Ok(const std::string& what);
void Note(const std::string& what);
void Fail(const std::string& what);
// Prints the reason and ends the program as skipped.
[[noreturn]] void Skip(const std::string& why);
// The failures so far.
int Failures();
// Prints the closing line; returns the exit code, 0 or 1.
int Finish(const std::string& name);

}  // namespace report
