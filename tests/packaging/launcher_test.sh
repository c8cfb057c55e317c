#!/usr/bin/env bash
# The desktop launcher over a small installed tree whose program only reports
# where it was started: it makes ~/Zentrello with the templates and runs the
# program there, passing on its exit code; it refuses an unset, empty,
# relative, missing or root HOME, a ~/Zentrello that is not a folder or
# cannot be made (a read-only home) and a tree without its program or its
# templates, each in one line on standard error,
# in the system log and in a desktop notification, with exit code 1, making
# nothing. A template that does not fit (a full disk) is left out whole,
# never half-copied, and copied in at the next start.
# Usage: launcher_test.sh LAUNCHER TEMPLATE_FILE... (the table's templates)
set -uo pipefail
# As root, in a mount namespace of its own, so that the full-disk case can
# mount a small file system as the home folder and no one else sees it.
if [ "$(id -u)" = 0 ] && [ -z "${LAUNCHER_TEST_OWN_MOUNTS:-}" ] &&
    unshare -m --propagation private true 2>/dev/null; then
    LAUNCHER_TEST_OWN_MOUNTS=1 exec unshare -m --propagation private "$0" "$@"
fi
. "$(dirname "$0")/report.sh"
REPORT_NAME="the launcher"
launcher=$1
shift
work=$(mktemp -d) && [ -d "$work" ] || exit 1
trap 'rm -rf "$work"' EXIT

# PREFIX/libexec/zentrello/zentrello-launcher, PREFIX/share/zentrello/templates
# and PREFIX/bin/zentrello, as the package lays them out; each case runs a
# copy of it.
tree=$work/tree
mkdir -p "$tree/libexec/zentrello" "$tree/share/zentrello/templates" "$tree/bin"
cp "$launcher" "$tree/libexec/zentrello/zentrello-launcher"
templates=$tree/share/zentrello/templates
cp "$@" "$templates/"
# The templates' names in the order of the run, as the launcher copies them.
in_run_order=()
for file in "$@"; do in_run_order+=("${file##*/}"); done
printf '%s\n' '#!/bin/sh' 'echo "ran in $(pwd) with: $*"' 'exit 3' >"$tree/bin/zentrello"
chmod +x "$tree/bin/zentrello" "$tree/libexec/zentrello/zentrello-launcher"

# The desktop's notifier and the system log, as stubs that note their
# arguments, a line a call, in the file that $NOTED names.
stubs=$work/stubs
mkdir "$stubs"
for tool in notify-send logger; do
    printf '%s\n' '#!/bin/sh' "echo \"$tool \$*\" >>\"\$NOTED\"" >"$stubs/$tool"
    chmod +x "$stubs/$tool"
done

# Each case: name | HOME (the word unset for none; @ stands for a fresh home
# folder) | what is made first | exit code | standard error, as a grep -E
# pattern matching its one line (empty: no output at all).
cases=(
    "first start|@||3|"
    "templates of the user's kept|@|edited|3|"
    "HOME unset|unset||1|^zentrello: HOME is not set"
    "HOME empty|||1|^zentrello: HOME is empty"
    "HOME relative|home/user||1|^zentrello: HOME is \"home/user\", not an absolute path"
    "HOME missing, its parent too|@/none/deeper||1|^zentrello: HOME is \".*/none/deeper\", which does not exist"
    "HOME a file|@/file|homefile|1|^zentrello: HOME is \".*/file\", which is not a folder"
    "HOME the root folder|/||1|^zentrello: HOME is \"/\", the root folder"
    "HOME the root folder, written //|//||1|^zentrello: HOME is \"//\", the root folder"
    "HOME read-only|@|readonly|1|^zentrello: .*/Zentrello cannot be made: (Permission denied|Operation not permitted)$"
    "Zentrello folder read-only|@|readonlyfolder|1|^zentrello: .*/Zentrello/cMenu.scr cannot be made: (Permission denied|Operation not permitted)$"
    "Zentrello folder a file|@|file|1|^zentrello: .*/Zentrello is not a folder"
    "Zentrello folder a dangling link|@|dangling|1|^zentrello: .*/Zentrello is not a folder"
    "tree without bin/zentrello|@|nobin|1|^zentrello: .*/bin/zentrello is missing"
    "relocated tree without share/|@|noshare|1|^zentrello: .*/templates/cMenu.scr is missing"
)

# Makes a folder refuse new entries, for root too where chattr can; the
# folder is freed again on exit.
locked=()
lock_folder() {
    if [ "$(id -u)" = 0 ]; then
        chattr +i "$1" 2>/dev/null || return 1
    else
        chmod 555 "$1" || return 1
    fi
    locked+=("$1")
}
trap 'for f in "${locked[@]}"; do chattr -i "$f" 2>/dev/null; chmod 755 "$f"; done; rm -rf "$work"' EXIT

for entry in "${cases[@]}"; do
    IFS='|' read -r name home setup want_rc want_err <<<"$entry"
    run=$(mktemp -d -p "$work")
    mkdir "$run/home" "$run/cwd"
    cp -a "$tree" "$run/prefix"
    prefix=$run/prefix
    case $setup in
        edited) mkdir "$run/home/Zentrello" && echo "mine" >"$run/home/Zentrello/cMenu.scr" ;;
        file) echo "not a folder" >"$run/home/Zentrello" ;;
        homefile) echo "not a folder" >"$run/home/file" ;;
        dangling) ln -s "$run/nowhere" "$run/home/Zentrello" ;;
        nobin) rm "$prefix/bin/zentrello" ;;
        noshare) rm -r "$prefix/share" ;;
        # Root writes through permissions: an immutable folder refuses it.
        readonly) lock_folder "$run/home" || { note "$name: not run, no read-only folder here"; continue; } ;;
        readonlyfolder)
            mkdir "$run/home/Zentrello"
            lock_folder "$run/home/Zentrello" || { note "$name: not run, no read-only folder here"; continue; } ;;
    esac
    home=${home/#@/$run/home}
    before=$(cd "$run/home" && find . | sort)
    noted=$run/noted
    : >"$noted"
    # An empty HOME once made the folder at the root; one made here is
    # reported and removed again.
    root_had_folder=no
    [ -e /Zentrello ] && root_had_folder=yes
    # Started from an empty folder, so that a relative HOME would land there,
    # in a desktop session (a display) with the stubs first on the PATH.
    if [ "$home" = unset ]; then
        launch=(env -u HOME)
    else
        launch=(env HOME="$home")
    fi
    launch+=(PATH="$stubs:$PATH" NOTED="$noted" DISPLAY=:99)
    (cd "$run/cwd" && "${launch[@]}" "$prefix/libexec/zentrello/zentrello-launcher" a b \
        >"$run/out" 2>"$run/err")
    rc=$?
    problems=()
    [ "$rc" = "$want_rc" ] || problems+=("exit code $rc, want $want_rc")
    if [ -z "$want_err" ]; then
        [ ! -s "$run/err" ] || problems+=("unexpected standard error")
    elif [ "$(wc -l <"$run/err")" != 1 ] || ! grep -qE "$want_err" "$run/err"; then
        problems+=("standard error is not one line matching /$want_err/")
    fi
    if [ "$root_had_folder" = no ] && [ -e /Zentrello ]; then
        problems+=("made /Zentrello")
        rm -rf /Zentrello
    fi
    if [ "$want_rc" = 1 ]; then
        [ -z "$(ls -A "$run/cwd")" ] || problems+=("made something in the starting folder")
        [ "$(cd "$run/home" && find . | sort)" = "$before" ] ||
            problems+=("made something in the home folder")
        [ ! -s "$run/out" ] || problems+=("the program was started")
        # The same words, without the program's name, in the log and on the
        # desktop.
        said=$(sed 's/^zentrello: //' "$run/err")
        grep -qxF "logger -t zentrello -p user.err -- $said" "$noted" ||
            problems+=("the refusal is not in the system log")
        grep '^notify-send ' "$noted" | grep -qF "$said" ||
            problems+=("the refusal is not shown as a notification")
    else
        [ ! -s "$noted" ] || problems+=("a start that worked was logged or notified")
        folder=$run/home/Zentrello
        grep -qx "ran in $folder with: a b" "$run/out" ||
            problems+=("the program did not run in $folder with the arguments")
        for shipped in "$templates"/*; do
            template=$(basename "$shipped")
            if [ "$setup" = edited ] && [ "$template" = cMenu.scr ]; then
                [ "$(cat "$folder/cMenu.scr")" = mine ] ||
                    problems+=("the user's cMenu.scr was replaced")
            else
                cmp -s "$folder/$template" "$shipped" || problems+=("$template was not copied in")
                [ "$(stat -c %a "$folder/$template")" = "$(printf '%o' $((0666 & ~$(umask))))" ] ||
                    problems+=("$template has mode $(stat -c %a "$folder/$template"), not the umask's")
            fi
        done
        [ "$(ls -A "$folder" | grep -cv '\.scr$')" = 0 ] ||
            problems+=("files other than templates left: $(ls -A "$folder")")
    fi
    if [ ${#problems[@]} -eq 0 ]; then
        ok "$name"
    else
        fail "$name (HOME '${home}', setup '${setup:-none}'): ${problems[*]}"
        sed 's/^/  stderr: /' "$run/err"
        sed 's/^/  noted: /' "$noted"
    fi
done

# A full disk at the first start: HOME a file system with room for every
# template but a page of the last in the run's order. The start fails on the template that
# does not fit and leaves no part of it, neither under its name nor under a
# temporary one; the next start, once there is room, copies it in whole.
full_disk() {
    local run pages=0 size name rc said problems=()
    run=$(mktemp -d -p "$work")
    for name in "${in_run_order[@]}"; do
        size=$(stat -c %s "$templates/$name")
        pages=$((pages + (size + 4095) / 4096))
    done
    mkdir "$run/home"
    if ! said=$(mount -t tmpfs -o "size=$(((pages - 1) * 4096)),mode=755" tmpfs "$run/home" 2>&1); then
        note "full disk: not run, no small file system can be mounted here ($said)"
        return
    fi
    local folder=$run/home/Zentrello
    start() {
        (cd "$run" && env HOME="$run/home" PATH="$stubs:$PATH" NOTED="$run/noted"             "$tree/libexec/zentrello/zentrello-launcher" >"$run/out" 2>"$run/err")
    }
    # Every name in the folder is a template and each is whole.
    whole() {
        local entry
        for entry in "$folder"/* "$folder"/.[!.]*; do
            [ -e "$entry" ] || continue
            if [ ! -f "$templates/${entry##*/}" ]; then
                problems+=("$1: ${entry##*/} left in the folder")
            elif ! cmp -s "$entry" "$templates/${entry##*/}"; then
                problems+=("$1: ${entry##*/} is $(stat -c %s "$entry") of $(stat -c %s "$templates/${entry##*/}") bytes")
            fi
        done
    }
    start
    rc=$?
    [ "$rc" = 1 ] || problems+=("full: exit code $rc, want 1")
    grep -qxE "zentrello: .*/Zentrello/$name cannot be made: No space left on device" "$run/err" ||
        problems+=("full: said '$(cat "$run/err")'")
    whole full
    [ ! -s "$run/out" ] || problems+=("full: the program was started")
    mount -o remount,size=1m "$run/home"
    start
    rc=$?
    [ "$rc" = 3 ] || problems+=("with room: exit code $rc, want 3")
    whole "with room"
    for template in "$templates"/*.scr; do
        [ -f "$folder/${template##*/}" ] || problems+=("with room: ${template##*/} not copied in")
    done
    umount "$run/home"
    if [ ${#problems[@]} -eq 0 ]; then
        ok "full disk at the first start, then room"
    else
        fail "full disk at the first start, then room: ${problems[*]}"
        sed 's/^/  stderr: /' "$run/err"
    fi
}
if [ "$(id -u)" = 0 ]; then
    full_disk
else
    note "full disk: not run, mounting a small file system needs root"
fi
finish
