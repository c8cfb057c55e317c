#!/usr/bin/env bash
# Sets up, builds with warnings as errors and runs the whole test suite
# through CTest: unit tests, end-to-end tests in a real window under Xvfb and
# of the browser edition in headless Chromium, and the measurement scripts
# (which print figures and never fail on them).
# Then the unit tests once more under AddressSanitizer and UBSan, and once
# more built by clang, with a short run of the fuzz target.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$top/scripts/setup.sh"

# Every C++ source is formatted with the repository's .clang-format. The
# sources are found without git, so that an unpacked archive passes too.
"$top/scripts/cpp-sources.sh" "$top" | xargs -0 clang-format --dry-run --Werror

# The browser edition first: the native build's checks drive its site in
# headless Chromium.
"$top/scripts/web.sh" --build
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTRELLO_WERROR=ON \
    -DZENTRELLO_WEB_SITE="$top/build-web/site" >/dev/null
cmake --build "$top/build" -j"$jobs"
(cd "$top/build" && ctest --output-on-failure -j"$jobs" -LE measure)
# The measurements run alone, so nothing else loads the machine, and show
# their figures.
(cd "$top/build" && ctest -L measure --verbose | grep -E '^[0-9]+: |tests passed|tests failed')

# The Debian package: built, checked by lintian and desktop-file-validate,
# installed, used and removed in a throwaway root.
"$top/scripts/package.sh"
"$top/tests/packaging/check_package.sh" "$top"/build-pkg/zentrello_*_amd64.deb

cmake -S "$top" -B "$top/build-asan" -DCMAKE_BUILD_TYPE=Debug -DZENTRELLO_WERROR=ON \
    -DZENTRELLO_SANITIZE=ON -DZENTRELLO_BENCH=OFF >/dev/null
cmake --build "$top/build-asan" -j"$jobs"
(cd "$top/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j"$jobs" -L unit)

# The expander's fuzz target with clang's libFuzzer, a short run; the unit
# tests built by clang come along and run too.
if command -v clang++ >/dev/null 2>&1; then
    cmake -S "$top" -B "$top/build-fuzz" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTRELLO_WERROR=ON -DZENTRELLO_FUZZ=ON \
        -DZENTRELLO_WINDOW=OFF -DZENTRELLO_BENCH=OFF >/dev/null
    cmake --build "$top/build-fuzz" -j"$jobs"
    (cd "$top/build-fuzz" && ctest --output-on-failure -j"$jobs" -L 'unit|fuzz')
fi
