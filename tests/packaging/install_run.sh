#!/usr/bin/env bash
# The package as a user meets it, run inside a throwaway root (see
# check_package.sh): dpkg -i and apt-get -f install; the desktop entry's
# command under Xvfb with an empty home folder makes ~/Zentrello with the two
# templates; Alt+N and a key write Menu.c and Menu.pas there; a second run
# keeps a template edited in between (and reports a scale too large for the
# desktop); removing the package leaves the user's folder alone.
# Usage: install_run.sh DEB XVFB_SH [ROOT]
# With ROOT (an unpacked package, where no throwaway root could be had) the
# dpkg steps are left out and the paths of the package are taken under ROOT.
set -uo pipefail
deb=$1 xvfb_sh=$2 root=${3:-}
. "$(dirname "$0")/report.sh"
REPORT_NAME="install, launcher, generation, edited template kept${root:+ (unpacked package, no dpkg)}"
. "$xvfb_sh"

# Every failure here ends the check, with what the program printed.
failed() {
    for f in "$home"/out.txt "$home"/err.txt; do
        [ -s "$f" ] && { echo "--- $f:"; cat "$f"; }
    done
    stop "$@"
}

if [ -z "$root" ]; then
    export DEBIAN_FRONTEND=noninteractive
    # In the throwaway root dpkg's lock files are the overlay's own copies,
    # which no apt on the host holds; apt waits for them all the same.
    dpkg -i "$deb" >dpkg.txt 2>&1 || note "dpkg -i left dependencies to apt-get"
    apt-get -f install -y -q -o DPkg::Lock::Timeout=900 >apt.txt 2>&1 ||
        { cat dpkg.txt apt.txt; failed "apt-get -f install"; }
    dpkg-query -W -f='${Status}' zentrello | grep -q 'install ok installed' ||
        { cat dpkg.txt apt.txt; failed "zentrello is not installed after dpkg -i"; }
    ok "dpkg -i and apt-get -f install"
fi
for f in /usr/bin/zentrello /usr/share/applications/example.zentrello.Zentrello.desktop \
    /usr/share/zentrello/templates/cMenu.scr /usr/share/zentrello/templates/pasMenu.scr \
    /usr/share/man/man1/zentrello.1.gz /usr/share/icons/hicolor/48x48/apps/zentrello.png \
    /usr/share/doc/zentrello/copyright /usr/share/doc/zentrello/README.md \
    /usr/share/metainfo/example.zentrello.Zentrello.metainfo.xml; do
    [ -e "$root$f" ] || failed "$f is not installed"
done

# The desktop entry's command, as the applications menu would run it.
command=$(sed -n 's/^Exec=//p' "$root/usr/share/applications/example.zentrello.Zentrello.desktop")
[ -n "$command" ] || failed "the desktop entry has no Exec line"
command="$root$command"
echo "launcher: $command"

start_xvfb
home=$(mktemp -d)
folder=$home/Zentrello

# launch [VAR=VALUE ...]: the launcher with HOME=$home and the given
# variables, its window found and focused.
launch() {
    env HOME="$home" "$@" $command >"$home/out.txt" 2>"$home/err.txt" </dev/null &
    APP_PID=$!
    find_window || failed "no window titled Zentrello within 60 s"
}

# Alt+N, then (once Menu.c is written; Menu.pas and the completion message
# follow at once) any key; the program must end with exit code 0. Menu.c changes in every run here; an unchanged
# Menu.pas is left as it was.
generate() {
    local i
    touch "$home/before-generating"
    xdotool key --clearmodifiers alt+n
    for i in $(seq 100); do
        [ "$folder/Menu.c" -nt "$home/before-generating" ] && break
        sleep 0.1
    done
    # A key before the completion message has shown for 0.3 s is dropped, so
    # on a busy machine one more may be needed.
    for i in $(seq 10); do
        sleep 0.5
        xdotool key --clearmodifiers x
        wait_exit "$APP_PID" 1
        [ "$EXIT_RC" = timeout ] || break
    done
    APP_PID=
    [ "$EXIT_RC" = 0 ] || failed "after Alt+N and a key: exit code $EXIT_RC, want 0"
    [ "$folder/Menu.c" -nt "$home/before-generating" ] || failed "Menu.c was not written in $folder"
    [ -s "$folder/Menu.pas" ] || failed "Menu.pas was not written in $folder"
}

launch ZENTRELLO_SCALE=1
for t in cMenu.scr pasMenu.scr; do
    cmp -s "$folder/$t" "$root/usr/share/zentrello/templates/$t" ||
        failed "~/Zentrello/$t is not the shipped template"
done
ok "the first start made ~/Zentrello with the two templates"
generate
grep -q 'A Skeleton Program' "$folder/Menu.c" || failed "Menu.c lacks the default title"
grep -q 'A Skeleton Program' "$folder/Menu.pas" || failed "Menu.pas lacks the default title"
[ ! -s "$home/err.txt" ] || failed "the first run wrote to standard error"
ok "Alt+N and a key wrote Menu.c and Menu.pas in ~/Zentrello"

# An edited template survives the next start and is the one expanded. A scale
# of 5 makes a 3200 x 2400 window, more than Xvfb's 1024 x 768 desktop.
sed -i '1i /* edited by its user */' "$folder/cMenu.scr"
cp "$folder/Menu.c" "$home/first-Menu.c"
launch ZENTRELLO_SCALE=5
grep -q '^/\* edited by its user \*/' "$folder/cMenu.scr" || failed "the edited template was replaced"
generate
grep -q 'edited by its user' "$folder/Menu.c" || failed "Menu.c was not made from the edited template"
cmp -s "$folder/Menu.c.bak" "$home/first-Menu.c" || failed "Menu.c.bak is not the first run's Menu.c"
want='zentrello: ZENTRELLO_SCALE="5" makes a 3200 x 2400 window, larger than the 1024 x 768 desktop; using scale 1 instead'
printf '%s\n' "$want" | cmp -s - "$home/err.txt" || failed "standard error is not the one line: $want"
ok "the second run kept the edited template, made Menu.c from it, kept Menu.c.bak"
ok "the scale too large for the desktop was reported and reduced"

if [ -z "$root" ]; then
    dpkg -r zentrello >dpkg.txt 2>&1 || { cat dpkg.txt; failed "dpkg -r zentrello"; }
    dpkg -P zentrello >>dpkg.txt 2>&1 || { cat dpkg.txt; failed "dpkg -P zentrello"; }
    for f in /usr/bin/zentrello /usr/share/zentrello /usr/share/applications/example.zentrello.Zentrello.desktop; do
        [ ! -e "$f" ] || failed "$f is still there after removing the package"
    done
    for f in cMenu.scr pasMenu.scr Menu.c Menu.pas Menu.c.bak; do
        [ -e "$folder/$f" ] || failed "removing the package took ~/Zentrello/$f"
    done
    ok "removing and purging the package left ~/Zentrello alone"
fi
rm -rf "$home"
finish
