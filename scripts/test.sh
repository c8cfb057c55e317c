#!/usr/bin/env bash
# Sets up, builds with warnings as errors and runs the whole test suite
# through CTest: unit tests, end-to-end tests in a real window under Xvfb and
# of the browser edition in headless Chromium, and the measurement scripts
# and benchmarks (which print figures and never fail on them). Every script
# of this folder runs here: run.sh and web.sh in their --build forms.
# The Windows edition is cross-built first and its tests run under Wine.
# Then the unit tests once more under AddressSanitizer and UBSan, and once
# more built by clang, with a short run of the fuzz target.
# Each stage opens with a banner and closes with its time in seconds; the
# total comes last, or the stage that failed.
. "$(dirname "$0")/lib.sh"

stage_name=
stage_start=$SECONDS
# stage NAME: closes the stage running (if any) and opens the next.
stage() {
    [ -n "$stage_name" ] && echo "=== $stage_name: done in $((SECONDS - stage_start)) s"
    stage_name=$1
    stage_start=$SECONDS
    [ -n "$stage_name" ] && echo "=== $stage_name"
    return 0
}
finish() {
    local status=$?
    if [ "$status" -ne 0 ]; then
        echo "=== $stage_name: FAILED after $((SECONDS - stage_start)) s (exit $status)"
    else
        stage ""
    fi
    echo "=== total: $SECONDS s"
}
trap finish EXIT

stage setup
setup

# Every C++ source is formatted with the repository's .clang-format. The
# sources are found without git, so that an unpacked archive passes too.
stage format
"$top/scripts/cpp-sources.sh" "$top" | xargs -0 clang-format --dry-run --Werror

# The browser edition first: the native build's checks drive its site in
# headless Chromium.
stage "web build"
"$top/scripts/web.sh" --build

# The Windows edition, cross-built: its unit and screen tests run under Wine
# here, and the native build's checks drive zentrello.exe, its installer and
# its tools under Wine in Xvfb.
stage "windows build and tests"
"$top/scripts/windows.sh"
(cd "$top/build-win" && ctest --output-on-failure -j"$jobs")

stage "build and tests"
configure "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTRELLO_WERROR=ON \
    -DZENTRELLO_WEB_SITE="$top/build-web/site" -DZENTRELLO_WINDOWS_BUILD="$top/build-win"
build "$top/build"
# The run command shares this folder: after the tests' build it builds
# nothing new (it would relink the program if its settings differed).
program_time=$(stat -c %Y "$top/build/zentrello")
"$top/scripts/run.sh" --build
if [ "$(stat -c %Y "$top/build/zentrello")" != "$program_time" ]; then
    echo "scripts/run.sh built the program again after the tests' build" >&2
    exit 1
fi
(cd "$top/build" && ctest --output-on-failure -j"$jobs" -LE measure)

# A language is one row of the targets' table: the browser edition and the
# desktop program are built over a table of four rows
# (tests/generator/targets4/: the shipped two, a third whose name makes the
# completion message two lines and a fourth with no build command, each with
# a small template of its own), and the whole suite runs over them but the
# checks under Wine and the measurements.
stage "four targets"
table="$top/tests/generator/targets4/targets.txt"
NODE_PATH=/usr/share/nodejs emcmake cmake -S "$top" -B "$top/build-web4" \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DZENTRELLO_WERROR=ON -DZENTRELLO_TARGETS_TABLE="$table" \
    >/dev/null
NODE_PATH=/usr/share/nodejs build "$top/build-web4"
configure "$top/build-targets4" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTRELLO_WERROR=ON \
    -DZENTRELLO_BENCH=OFF -DZENTRELLO_TARGETS_TABLE="$table" \
    -DZENTRELLO_WEB_SITE="$top/build-web4/site"
build "$top/build-targets4"
(cd "$top/build-targets4" && ctest --output-on-failure -j"$jobs" -LE 'measure|windows')

# The measurements run alone, so nothing else loads the machine, and show
# their figures.
stage measurements
(cd "$top/build" && ctest -L measure --verbose | grep -E '^[0-9]+: |tests passed|tests failed')
"$top/scripts/bench.sh" "$top/build"
# Lighthouse's scores for the page, one run of each preset (skipped where
# Lighthouse or Chromium cannot be had).
"$top/scripts/lighthouse.sh" "$top/build-web/site" 1 || [ $? -eq 77 ]

# The Debian package: built, checked by lintian and desktop-file-validate,
# installed, used and removed in a throwaway root.
stage package
"$top/scripts/package.sh"
"$top/tests/packaging/check_package.sh" "$top"/build-pkg/zentrello_*_amd64.deb

stage sanitizers
configure "$top/build-asan" -DCMAKE_BUILD_TYPE=Debug -DZENTRELLO_WERROR=ON \
    -DZENTRELLO_SANITIZE=ON -DZENTRELLO_BENCH=OFF
build "$top/build-asan"
# Leaks inside system libraries are not the project's (tests/sanitizers/lsan.supp).
(cd "$top/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    LSAN_OPTIONS=suppressions="$top/tests/sanitizers/lsan.supp" \
    ctest --output-on-failure -j"$jobs" -L unit)

# The expander's fuzz target with clang's libFuzzer, a short run; the unit
# tests built by clang come along and run too.
stage fuzz
if command -v clang++ >/dev/null 2>&1; then
    configure "$top/build-fuzz" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZENTRELLO_WERROR=ON -DZENTRELLO_FUZZ=ON \
        -DZENTRELLO_BACKEND=headless -DZENTRELLO_BENCH=OFF
    build "$top/build-fuzz"
    (cd "$top/build-fuzz" && ctest --output-on-failure -j"$jobs" -L 'unit|fuzz')
fi
