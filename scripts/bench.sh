#!/usr/bin/env bash
# Builds and runs the benchmarks, which print their figures and ratios: the
# core's full-screen bar against memset and its colour conversion against a
# plain copy, and the template expander against sed on a 50 MB template.
. "$(dirname "$0")/lib.sh"
setup
configure "$top/build-bench" -DCMAKE_BUILD_TYPE=Release -DZENTRELLO_BACKEND=headless -DZENTRELLO_TESTS=OFF
build "$top/build-bench" --target bench_platform bench_generator
"$top/build-bench/bench/platform/bench_platform"
"$top/build-bench/bench/generator/bench_generator"
