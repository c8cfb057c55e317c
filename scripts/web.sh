#!/usr/bin/env bash
# Builds the browser edition into build-web/site/ (installing what is missing
# first) and serves it on http://127.0.0.1:8000/ until Ctrl+C. With --build it
# only builds. The site is static: index.html, page.css, the page's scripts,
# zentrello.js and zentrello.wasm, with the templates inside the .wasm.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build_only=false
case "${1:-}" in
    --build) build_only=true ;;
    "") ;;
    *) echo "usage: $0 [--build]" >&2; exit 2 ;;
esac
"$top/scripts/setup.sh"

# Debian's emcc finds its optimiser's JavaScript modules (acorn) only here.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S "$top" -B "$top/build-web" -DCMAKE_BUILD_TYPE=Release \
    -DZENTRELLO_WERROR=ON >/dev/null
cmake --build "$top/build-web" -j"$(nproc)"
echo "web: the site is in $top/build-web/site/"
$build_only && exit 0

echo "web: serving on http://127.0.0.1:8000/ (Ctrl+C stops)"
cd "$top/build-web/site"
exec python3 -m http.server 8000 --bind 127.0.0.1
