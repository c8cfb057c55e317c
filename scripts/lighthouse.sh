#!/usr/bin/env bash
# Prints Lighthouse's figures for the browser edition, judging nothing: for
# the mobile preset (Lighthouse's default: a slow phone on a slow link,
# simulated) and the desktop one, each run's four category scores and the
# load's metrics (first and largest contentful paint, total blocking time,
# layout shift, speed index), then the median Performance score of each.
# Usage: scripts/lighthouse.sh [SITE [RUNS]]; SITE defaults to
# build-web/site (bash scripts/web.sh --build makes it), RUNS to 3.
# Lighthouse, one pinned version, is installed with npm into build-tools/
# (never committed) on the first run; Chromium is Debian's unless
# CHROME_PATH names another. Exits 77 when either cannot be had.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
site="$(cd "${1:-$top/build-web/site}" && pwd)"
runs="${2:-3}"
[ -f "$site/index.html" ] || { echo "lighthouse: no site in $site" >&2; exit 2; }

version=12.8.2
dir="$top/build-tools/lighthouse"
tool="$dir/node_modules/.bin/lighthouse"
if ! grep -qs "\"version\": \"$version\"" "$dir/node_modules/lighthouse/package.json"; then
    if ! npm install --prefix "$dir" --no-save --no-audit --no-fund --silent \
            "lighthouse@$version" >/dev/null 2>&1; then
        echo "lighthouse: lighthouse $version could not be installed with npm"
        exit 77
    fi
fi
export CHROME_PATH="${CHROME_PATH:-/usr/bin/chromium}"
[ -x "$CHROME_PATH" ] || { echo "lighthouse: no Chromium at $CHROME_PATH"; exit 77; }
flags="--headless --disable-gpu"
[ "$(id -u)" -eq 0 ] && flags="$flags --no-sandbox"  # root has no sandbox

out="$(mktemp -d)"
port="$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site" >/dev/null 2>&1 &
server=$!
trap 'kill $server; rm -rf "$out"' EXIT
python3 -c "
import socket, time
for _ in range(100):
    try:
        socket.create_connection(('127.0.0.1', $port)).close()
        break
    except OSError:
        time.sleep(0.05)
"

for preset in mobile desktop; do
    extra=()
    [ "$preset" = desktop ] && extra=(--preset=desktop)
    for i in $(seq "$runs"); do
        "$tool" "http://127.0.0.1:$port/" "${extra[@]}" --chrome-flags="$flags" --quiet \
            --output=json --output-path="$out/$preset-$i.json"
    done
    python3 - "$preset" "$out"/"$preset"-*.json <<'EOF'
import json, statistics, sys
preset, reports = sys.argv[1], sys.argv[2:]
metrics = [("FCP", "first-contentful-paint"), ("LCP", "largest-contentful-paint"),
           ("TBT", "total-blocking-time"), ("CLS", "cumulative-layout-shift"),
           ("SI", "speed-index")]
performance = []
for path in reports:
    report = json.load(open(path))
    scores = {c["title"]: round(c["score"] * 100) for c in report["categories"].values()}
    performance.append(scores["Performance"])
    print("%s: %s; %s" % (preset, ", ".join("%s %d" % kv for kv in scores.items()),
                          ", ".join("%s %s" % (name, report["audits"][key]["displayValue"])
                                    for name, key in metrics)))
print("%s: median Performance %g of %d runs" % (preset, statistics.median(performance),
                                                len(performance)))
EOF
done
