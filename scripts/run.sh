#!/usr/bin/env bash
# Sets up, builds and starts Zentrello in a window. The program reads its two
# templates from, and writes Menu.c and Menu.pas into, its current folder:
# here that is run/ at the top of the repository (created with the templates
# copied in; templates already there are kept, so your edits to them stay).
. "$(dirname "$0")/lib.sh"
setup
configure "$top/build" -DCMAKE_BUILD_TYPE=Release
build "$top/build" --target zentrello
mkdir -p "$top/run"
# The templates are the first column of the target languages' table.
for t in $(awk '!/^[[:space:]]*(#|$)/ { print $1 }' "$top/scrdsign/generator/targets.txt"); do
    [ -e "$top/run/$t" ] || cp "$top/templates/$t" "$top/run/$t"
done
cd "$top/run"
exec "$top/build/zentrello"
