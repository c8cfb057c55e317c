#!/usr/bin/env bash
# wine-run.sh PREFIX [PROGRAM [ARG...]]: runs a Windows program under Debian's
# wine64 in the Wine prefix PREFIX (a folder of the build tree), making the
# prefix on first use (wine-env.sh); with no program, only makes the prefix.
#
# It never starts or ends a Wine server of its own accord: a run that finds
# none lets Wine start one, which ends a few seconds after its last program.
# A group of runs that follow one another (a check, a test suite) runs under
# wine-session.sh, which keeps one server up for the whole group and is the
# only one to end it. A program that Wine fails to start fails: nothing here
# starts it again, and its status is said on standard error (with
# ZENTRELLO_WINEDEBUG=err+all, as the unit tests run, Wine says why too).
set -euo pipefail
prefix=$1
shift
. "$(dirname "$0")/wine-env.sh"
make_prefix
[ $# -gt 0 ] || exit 0
status=0
run_wine "$@" || status=$?
if [ "$status" -ne 0 ]; then
    echo "wine-run.sh: $1 ended with status $status under Wine" >&2
fi
exit "$status"
