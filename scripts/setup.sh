#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need.
# As root it installs what is missing with apt-get; otherwise it prints the
# exact apt-get line to run and stops. Nothing else is downloaded.
set -euo pipefail

packages=(
    cmake g++ make pkg-config      # build
    libsdl2-dev libx11-dev         # the window, keys and sound; the close-window test
    libxdamage-dev                 # the window measurements' frame watcher
    libpng-dev                     # pictures of failing screen tests
    hershey-fonts-data             # stroked fonts, compiled in at build time
    libgtest-dev libbenchmark-dev  # tests and benchmarks
    clang libclang-rt-14-dev       # second compiler; libFuzzer for the expander
    clang-format                   # the source format that the test command checks
    fp-compiler                    # Free Pascal for the generated Pascal program
    xvfb xdotool imagemagick       # real-window end-to-end tests
    dpkg-dev file                  # the Debian package: dpkg-shlibdeps, dpkg-buildflags
    lintian desktop-file-utils     # ... and its checks
    appstream                      # ... its software-centre metadata's check
    groff man-db                   # the manual page's check
    tmux strace                    # the generated programs run in a terminal; their writes counted
    gcc-mingw-w64-x86-64           # Menu.c compiled for Windows
    binutils-mingw-w64-x86-64 fpc-source-3.2.2  # Menu.pas too: Windows units built from the sources
    wine64                         # both run under wine
    g++-mingw-w64-x86-64-posix nsis  # the Windows edition and its tests (scripts/windows.sh)
    emscripten nodejs              # the browser edition (scripts/web.sh)
    chromium chromium-driver python3-selenium  # its checks in a real browser
    libatk1.0-dev libatk-bridge2.0-dev libdbus-1-dev  # the window's words on the accessibility bus
    at-spi2-core dbus python3-pyatspi orca  # ... and their checks: a private bus, AT-SPI, Orca
)

# How long, in seconds, an install waits for another apt or dpkg to finish
# (a fresh machine may run its own updates at first boot) before it fails.
lock_wait=900
# apt-get update takes the package lists' lock, which apt's lock timeout
# does not cover: while another apt holds that lock, the update is made
# again every 5 s, until lock_wait has passed. Any other failure stops it.
update_lists() {
    local deadline=$((SECONDS + lock_wait)) said
    until said=$(apt-get update -qq -o DPkg::Lock::Timeout="$lock_wait" 2>&1); do
        if ! grep -q "Could not get lock" <<<"$said" || [ "$SECONDS" -ge "$deadline" ]; then
            echo "$said" >&2
            return 1
        fi
        echo "setup: another apt holds the package lists; waiting"
        sleep 5
    done
}

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
# npm, which installs axe-core below: Debian's nodejs leaves it to a package
# of its own, while a Node.js built elsewhere brings its own npm (and may
# conflict with Debian's).
command -v npm >/dev/null 2>&1 || missing+=(npm)
if [ ${#missing[@]} -ne 0 ]; then
    if [ "$(id -u)" -eq 0 ]; then
        echo "setup: installing ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        update_lists
        apt-get install -y -qq -o DPkg::Lock::Timeout="$lock_wait" --no-install-recommends \
            "${missing[@]}" >/dev/null
    else
        echo "setup: missing packages. Run:"
        echo "  sudo apt-get install -y -o DPkg::Lock::Timeout=$lock_wait ${missing[*]}"
        exit 1
    fi
fi

# axe-core, which the browser app's accessibility check runs in the page:
# one pinned version, installed with npm into build-tools/ (never committed)
# once; without a network the check is skipped, and nothing else fails.
axe_version=4.14.1
axe_dir="$(cd "$(dirname "$0")/.." && pwd)/build-tools/axe-core"
axe_package="$axe_dir/node_modules/axe-core/package.json"
if ! grep -qs "\"version\": \"$axe_version\"" "$axe_package"; then
    if ! npm install --prefix "$axe_dir" --no-save --no-audit --no-fund --silent \
            "axe-core@$axe_version" >/dev/null 2>&1; then
        echo "setup: axe-core $axe_version could not be installed; the accessibility check skips"
    fi
fi
