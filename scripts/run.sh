#!/usr/bin/env bash
# Sets up, builds and starts Zentrello in a window. The program reads its two
# templates from, and writes Menu.c and Menu.pas into, its current folder:
# here that is run/ at the top of the repository (created with the templates
# copied in; templates already there are kept, so your edits to them stay).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$top/build" --target zentrello -j"$(nproc)"
mkdir -p "$top/run"
for t in cMenu.scr pasMenu.scr; do
    [ -e "$top/run/$t" ] || cp "$top/templates/$t" "$top/run/$t"
done
cd "$top/run"
exec "$top/build/zentrello"
