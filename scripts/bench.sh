#!/usr/bin/env bash
# Builds and runs the benchmarks, which print their figures and ratios: the
# core's full-screen bar against memset and its colour conversion against a
# plain copy, and the template expander against sed on a 50 MB template.
# Usage: scripts/bench.sh [BUILD_DIR]. By default it builds for speed in
# build-bench/; given a folder already configured (the test command gives
# its own), it builds the benchmarks there as that folder is set up.
. "$(dirname "$0")/lib.sh"
setup
if [ $# -gt 0 ]; then
    dir=$1
else
    dir="$top/build-bench"
    configure "$dir" -DCMAKE_BUILD_TYPE=Release -DZENTRELLO_BACKEND=headless \
        -DZENTRELLO_TESTS=OFF
fi
build "$dir" --target bench_platform bench_generator
"$dir/bench/platform/bench_platform"
"$dir/bench/generator/bench_generator"
