#!/usr/bin/env bash
# Sets up, builds with warnings as errors and runs the whole test suite
# through CTest: unit tests, end-to-end tests in a real window under Xvfb and
# the measurement scripts (which print figures and never fail on them).
# Then the unit tests once more under AddressSanitizer and UBSan.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$top/scripts/setup.sh"

cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTRELLO_WERROR=ON >/dev/null
cmake --build "$top/build" -j"$jobs"
(cd "$top/build" && ctest --output-on-failure -j"$jobs")

cmake -S "$top" -B "$top/build-asan" -DCMAKE_BUILD_TYPE=Debug -DZENTRELLO_WERROR=ON \
    -DZENTRELLO_SANITIZE=ON -DZENTRELLO_WINDOW=OFF -DZENTRELLO_BENCH=OFF >/dev/null
cmake --build "$top/build-asan" -j"$jobs"
(cd "$top/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j"$jobs" -L unit)
