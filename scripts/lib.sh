# The preamble of the scripts in this folder, sourced by each of them (never
# run on its own): strict mode, the repository's top folder and the steps
# that set up, configure and build.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

# Installs what is missing (scripts/setup.sh), once per run: a script started
# by another that has set up already skips it, told so by the environment.
setup() {
    [ "${ZENTRELLO_SET_UP:-}" = 1 ] && return 0
    "$top/scripts/setup.sh"
    export ZENTRELLO_SET_UP=1
}

# configure DIR [CMAKE OPTION...]: configures the build folder DIR quietly.
configure() {
    local dir=$1
    shift
    cmake -S "$top" -B "$dir" "$@" >/dev/null
}

# build DIR [CMAKE --build OPTION...]: builds DIR on every core.
build() {
    local dir=$1
    shift
    cmake --build "$dir" -j"$jobs" "$@"
}
