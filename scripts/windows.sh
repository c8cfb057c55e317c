#!/usr/bin/env bash
# Builds the Windows edition into build-win/ (installing what is missing
# first): cross-compiled with mingw-w64 (cmake/mingw-w64-x86_64.cmake), the
# build-time tools built for this machine. It writes
#   build-win/zentrello.exe                  static, stripped
#   build-win/zentrello-1.01-win64.zip       the .exe, templates, README.txt
#   build-win/zentrello-1.01-setup.exe       the installer (NSIS)
# and the unit and screen tests for Windows, which `ctest` in build-win runs
# under Wine (bash scripts/test.sh does).
. "$(dirname "$0")/lib.sh"
case "${1:-}" in
    "") ;;
    *) echo "usage: $0" >&2; exit 2 ;;
esac
setup

build="$top/build-win"
# The tests' Wine prefix first: the build lists the tests by running them.
"$top/tests/windows/wine-run.sh" "$build/wine-prefix"
configure "$build" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DZENTRELLO_WERROR=ON
# The build lists each test program's tests by running it under Wine: one
# Wine server for the whole build (tests/windows/wine-session.sh).
"$top/tests/windows/wine-session.sh" run "$build/wine-prefix" -- cmake --build "$build" -j"$jobs"
for file in zentrello.exe zentrello-1.01-win64.zip zentrello-1.01-setup.exe; do
    [ -f "$build/$file" ] || { echo "windows: $build/$file was not made" >&2; exit 1; }
done
echo "windows: $build/zentrello.exe ($(stat -c %s "$build/zentrello.exe") bytes)," \
    "zentrello-1.01-win64.zip, zentrello-1.01-setup.exe"
