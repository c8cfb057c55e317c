#!/usr/bin/env bash
# Prints the wipe's length (390 lines, 585 ms of delays) and the CPU of a
# blinking wait and a getch wait, measured in a real window under Xvfb.
# Reports figures only. Usage: scripts/measure_wipe.sh [BUILD_DIR]
. "$(dirname "$0")/lib.sh"
build=${1:-$top/build}
exec "$top/tests/e2e/measure_wipe.sh" "$build/tests/e2e/wipe_timer"
