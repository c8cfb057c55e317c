# The lines every check prints, as tests/e2e/support/report.py prints them,
# for the package's checks, which are shell. Sourced; REPORT_NAME names the
# check in its closing line.
#   ok WHAT      a check that held
#   note WHAT    something worth knowing that is no failure
#   fail WHAT    a check that failed (the check goes on where it can)
#   stop WHAT    a failure after which nothing can be checked: fails, finishes
#   skip WHY     the check cannot run here; exit code 77
#   finish       PASS: NAME (exit 0), or FAIL: NAME: N check(s) failed (exit 1)
report_failures=0
ok() { echo "ok: $*"; }
note() { echo "note: $*"; }
fail() {
    echo "FAIL: $*"
    report_failures=$((report_failures + 1))
}
skip() {
    echo "SKIP: $*"
    exit 77
}
finish() {
    if [ "$report_failures" -eq 0 ]; then
        echo "PASS: $REPORT_NAME"
        exit 0
    fi
    echo "FAIL: $REPORT_NAME: $report_failures check(s) failed"
    exit 1
}
stop() {
    fail "$@"
    finish
}
