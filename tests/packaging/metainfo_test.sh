#!/usr/bin/env bash
# The software centres' metadata: appstreamcli validates it as software
# centres do, addresses checked (a warning fails too), it names no address
# under a name that can never resolve (.example, .invalid, .test), its id
# is its file's name and names the desktop entry beside it in the tree (FOLDER/share/metainfo and FOLDER/share/applications,
# or one build folder holding both), and its release is the program's.
# Usage: metainfo_test.sh METAINFO [DESKTOP_FOLDER]
set -uo pipefail
. "$(dirname "$0")/report.sh"
REPORT_NAME="the software-centre metadata"
metainfo=$1
desktops=${2:-$(dirname "$metainfo")}
command -v appstreamcli >/dev/null || skip "appstreamcli is not installed"
[ -f "$metainfo" ] || stop "no $metainfo"

if appstreamcli validate "$metainfo"; then
    ok "appstreamcli validate accepts $(basename "$metainfo")"
else
    fail "appstreamcli validate"
fi
id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
[ "$(basename "$metainfo")" = "$id.metainfo.xml" ] || fail "the file is not named after the id $id"
[ -f "$desktops/$id.desktop" ] || fail "no desktop entry $id.desktop in $desktops"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the launchable is not $id.desktop"
grep -q '<release version="1.01"' "$metainfo" || fail "no release 1.01"
if grep -nE '(https?://|@)[^<"]*\.(example|invalid|test)([/<"]|$)' "$metainfo"; then
    fail "an address that can never resolve"
fi
finish
