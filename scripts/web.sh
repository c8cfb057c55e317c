#!/usr/bin/env bash
# Builds the browser edition into build-web/site/ (installing what is missing
# first) and serves it on http://127.0.0.1:8000/ until Ctrl+C. With --build it
# only builds. The site is static: the page's files, its icons, manifest and
# service worker, zentrello.js and zentrello.wasm (the templates inside it).
. "$(dirname "$0")/lib.sh"
build_only=false
case "${1:-}" in
    --build) build_only=true ;;
    "") ;;
    *) echo "usage: $0 [--build]" >&2; exit 2 ;;
esac
setup

# Debian's emcc finds its optimiser's JavaScript modules (acorn) only here.
export NODE_PATH=/usr/share/nodejs
# Built for size: every byte of the site is fetched and cached, and the
# program spends its time waiting for keys.
emcmake cmake -S "$top" -B "$top/build-web" -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DZENTRELLO_WERROR=ON >/dev/null
build "$top/build-web"
# The site's size, as the README asks the reader to see it here: every file
# of the folder, each fetched and cached once.
kb=$(find "$top/build-web/site" -type f -printf '%s\n' | awk '{ s += $1 } END { printf "%.0f", s / 1024 }')
echo "web: the site is in $top/build-web/site/, $kb KB"
$build_only && exit 0

echo "web: serving on http://127.0.0.1:8000/ (Ctrl+C stops)"
cd "$top/build-web/site"
exec python3 -m http.server 8000 --bind 127.0.0.1
