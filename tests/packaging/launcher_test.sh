#!/usr/bin/env bash
# The desktop launcher over a small installed tree whose program only reports
# where it was started: it makes ~/Zentrello with the templates and runs the
# program there, passing on its exit code; it refuses an unset, empty or
# relative HOME and a ~/Zentrello that is not a folder, each in one line on
# standard error with exit code 1, making nothing.
# Usage: launcher_test.sh LAUNCHER TEMPLATE_DIR
set -uo pipefail
launcher=$1 templates=$2
work=$(mktemp -d) && [ -d "$work" ] || exit 1
trap 'rm -rf "$work"' EXIT

# PREFIX/libexec/zentrello/zentrello-launcher, PREFIX/share/zentrello/templates
# and PREFIX/bin/zentrello, as the package lays them out.
prefix=$work/prefix
mkdir -p "$prefix/libexec/zentrello" "$prefix/share/zentrello/templates" "$prefix/bin"
cp "$launcher" "$prefix/libexec/zentrello/zentrello-launcher"
cp "$templates"/*.scr "$prefix/share/zentrello/templates/"
cat >"$prefix/bin/zentrello" <<'EOF'
#!/bin/sh
echo "ran in $(pwd) with: $*"
exit 3
EOF
chmod +x "$prefix/bin/zentrello" "$prefix/libexec/zentrello/zentrello-launcher"

# Each case: name | HOME (the word unset for none; @ stands for a fresh home
# folder) | what is made first under @ | exit code | standard error, as a
# grep -E pattern matching its one line (empty: no output at all).
cases=(
    "first start|@||3|"
    "templates of the user's kept|@|edited|3|"
    "HOME unset|unset||1|^zentrello: HOME is not set"
    "HOME empty|||1|^zentrello: HOME is empty"
    "HOME relative|home/user||1|^zentrello: HOME is \"home/user\", not an absolute path"
    "Zentrello folder a file|@|file|1|^zentrello: .*/Zentrello is not a folder"
    "Zentrello folder a dangling link|@|dangling|1|^zentrello: .*/Zentrello is not a folder"
)

failed=0
for entry in "${cases[@]}"; do
    IFS='|' read -r name home setup want_rc want_err <<<"$entry"
    run=$(mktemp -d -p "$work")
    mkdir "$run/home" "$run/cwd"
    case $setup in
        edited) mkdir "$run/home/Zentrello" && echo "mine" >"$run/home/Zentrello/cMenu.scr" ;;
        file) echo "not a folder" >"$run/home/Zentrello" ;;
        dangling) ln -s "$run/nowhere" "$run/home/Zentrello" ;;
    esac
    [ "$home" = @ ] && home=$run/home
    # An empty HOME once made the folder at the root; one made here is
    # reported and removed again.
    root_had_folder=no
    [ -e /Zentrello ] && root_had_folder=yes
    # Started from an empty folder, so that a relative HOME would land there.
    if [ "$home" = unset ]; then
        (cd "$run/cwd" && env -u HOME "$prefix/libexec/zentrello/zentrello-launcher" a b \
            >"$run/out" 2>"$run/err")
    else
        (cd "$run/cwd" && HOME=$home "$prefix/libexec/zentrello/zentrello-launcher" a b \
            >"$run/out" 2>"$run/err")
    fi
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
        [ ! -s "$run/out" ] || problems+=("the program was started")
    else
        folder=$run/home/Zentrello
        grep -qx "ran in $folder with: a b" "$run/out" ||
            problems+=("the program did not run in $folder with the arguments")
        cmp -s "$folder/pasMenu.scr" "$templates/pasMenu.scr" ||
            problems+=("pasMenu.scr was not copied in")
        if [ "$setup" = edited ]; then
            [ "$(cat "$folder/cMenu.scr")" = mine ] || problems+=("the user's cMenu.scr was replaced")
        else
            cmp -s "$folder/cMenu.scr" "$templates/cMenu.scr" || problems+=("cMenu.scr was not copied in")
        fi
    fi
    if [ ${#problems[@]} -eq 0 ]; then
        echo "ok: $name"
    else
        failed=1
        echo "FAIL: $name (HOME '${home}', setup '${setup:-none}'): ${problems[*]}"
        sed 's/^/  stderr: /' "$run/err"
    fi
done
[ "$failed" = 0 ] || exit 1
echo "PASS: the launcher"
