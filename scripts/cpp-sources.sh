#!/usr/bin/env bash
# Prints, NUL-separated, every C++ source of the project: the .cpp and .h
# files under its source folders. Found with find, not git, so that a git
# clone and an unpacked archive of the same tree list the same files. A build
# folder (one holding a CMakeCache.txt) is never listed, wherever it lies.
# Usage: scripts/cpp-sources.sh [TOP]
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$top"
prune=()
while IFS= read -r -d '' cache; do
    prune+=(-path "./$(dirname "${cache#./}")" -prune -o)
done < <(find . -name CMakeCache.txt -print0)
find ./scrdsign ./tests ./bench "${prune[@]}" \
    -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z
