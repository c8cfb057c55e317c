#!/usr/bin/env bash
# Checks the Debian package: lintian reports no errors, desktop-file-validate
# accepts its desktop entry, appstreamcli its software-centre metadata
# (metainfo_test.sh), and install_run.sh passes inside a throwaway
# root: an overlay of / in a private mount namespace, chrooted into, so that
# dpkg and apt-get change only the overlay's upper folder, which is deleted
# afterwards. Where no such root can be had (not root, no overlayfs, no mount
# namespaces), the same run goes over the unpacked package without dpkg.
# Usage: check_package.sh DEB
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/report.sh"
REPORT_NAME="the Debian package"
deb=$(readlink -f "$1")
xvfb_sh=$here/xvfb.sh
[ -f "$deb" ] || stop "no package $1"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

lintian "$deb" >"$work/lintian.txt" 2>&1
cat "$work/lintian.txt"
grep -q '^E:' "$work/lintian.txt" && stop "lintian reports errors"
ok "lintian reports no errors"

mkdir -p "$work/unpacked"
dpkg-deb -x "$deb" "$work/unpacked" || stop "dpkg-deb -x"
desktop-file-validate "$work/unpacked/usr/share/applications/example.zentrello.Zentrello.desktop" ||
    stop "desktop-file-validate"
ok "desktop-file-validate accepts the desktop entry"
bash "$here/metainfo_test.sh" "$work/unpacked/usr/share/metainfo/example.zentrello.Zentrello.metainfo.xml" \
    "$work/unpacked/usr/share/applications" || stop "the software-centre metadata"

# The package depends on the package of every shared library the program
# links (dpkg-shlibdeps), the accessibility bridge's among them where the
# build has it.
depends=$(dpkg-deb -f "$deb" Depends)
program=$(find "$work/unpacked" -type f -name zentrello -perm -u+x | head -n 1)
missing=""
for lib in $(objdump -p "$program" | awk '$1 == "NEEDED" {print $2}'); do
    path=$(ldconfig -p | awk -v l="$lib" '$1 == l && /x86-64|x86_64/ {print $NF; exit}')
    [ -n "$path" ] || continue
    owner=$(dpkg -S "$(readlink -f "$path")" 2>/dev/null | head -n 1 | cut -d: -f1)
    [ -n "$owner" ] || owner=$(dpkg -S "$path" 2>/dev/null | head -n 1 | cut -d: -f1)
    case "$owner" in libc6 | libgcc-s1 | libstdc++6 | "") continue ;; esac
    echo "$depends" | grep -q "\b$owner\b" || missing="$missing $owner"
done
[ -z "$missing" ] || stop "Depends ($depends) lacks the packages of linked libraries:$missing"
ok "Depends names the package of every library the program links: $depends"

# The throwaway root. /tmp gets a fresh tmpfs inside it, so the overlay never
# shows its own folders; a network namespace of its own keeps Xvfb's abstract
# socket apart from any other X server and apt-get off the network. Its
# mounts vanish with the namespace.
mkdir -p "$work/upper" "$work/overlay-work" "$work/root" "$work/test"
cp "$deb" "$here/install_run.sh" "$xvfb_sh" "$here/report.sh" "$work/test/"
name=$(basename "$deb")
host_state=$(dpkg-query -W -f='${Status} ${Version}' zentrello 2>/dev/null || echo absent)
inside='
    set -e
    mount -t overlay overlay -o lowerdir=/,upperdir="$0/upper",workdir="$0/overlay-work" "$0/root"
    mount -t proc proc "$0/root/proc"
    mount --rbind /dev "$0/root/dev"
    mount -t tmpfs tmpfs "$0/root/tmp"
    mkdir -p "$0/root/tmp/test"
    mount --bind "$0/test" "$0/root/tmp/test"
    cd "$0/root/tmp/test"
    exec chroot "$0/root" /bin/bash -c "cd /tmp/test && bash ./install_run.sh ./$1 ./xvfb.sh"
'
if [ "$(id -u)" = 0 ] && unshare -m -n --propagation private true 2>/dev/null; then
    unshare -m -n --propagation private sh -c "$inside" "$work" "$name"
    rc=$?
    [ "$rc" = 77 ] && exit 77  # it said why it cannot run here
    [ "$rc" = 0 ] || stop "the run in the throwaway root (exit code $rc)"
    now=$(dpkg-query -W -f='${Status} ${Version}' zentrello 2>/dev/null || echo absent)
    [ "$now" = "$host_state" ] || stop "the host's zentrello went from '$host_state' to '$now'"
    ok "the host's package state is unchanged ($host_state)"
    finish
fi
note "no throwaway root here (needs root and mount namespaces); running over the unpacked package"
bash "$here/install_run.sh" "$deb" "$xvfb_sh" "$work/unpacked"
rc=$?
[ "$rc" = 77 ] && exit 77
[ "$rc" = 0 ] || stop "the run over the unpacked package (exit code $rc)"
finish
