#!/usr/bin/env bash
# Sets up, builds and starts Zentrello in a window. The program reads its two
# templates from, and writes Menu.c and Menu.pas into, its current folder:
# here that is run/ at the top of the repository (created with the templates
# copied in; templates already there are kept, so your edits to them stay).
# With --build it stops before starting the program.
#
# It builds in build/, the test command's folder, and keeps the settings that
# folder has (a fresh one gets the defaults), so a run after the tests builds
# nothing new.
. "$(dirname "$0")/lib.sh"
build_only=false
case "${1:-}" in
    --build) build_only=true ;;
    "") ;;
    *) echo "usage: $0 [--build]" >&2; exit 2 ;;
esac
setup
configure "$top/build"
build "$top/build" --target zentrello
mkdir -p "$top/run"
# The templates are the first column of the target languages' table, the
# one the build was made from; each is beside that table or in templates/.
table=$(sed -n 's/^ZENTRELLO_TARGETS_TABLE:[A-Z]*=//p' "$top/build/CMakeCache.txt")
for t in $(awk '!/^[[:space:]]*(#|$)/ { print $1 }' "$table"); do
    from="$(dirname "$table")/$t"
    [ -e "$from" ] || from="$top/templates/$t"
    [ -e "$top/run/$t" ] || cp "$from" "$top/run/$t"
done
$build_only && exit 0
cd "$top/run"
exec "$top/build/zentrello"
