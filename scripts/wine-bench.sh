#!/usr/bin/env bash
# The Windows program's loop figures under Wine (indicative: Wine is not Windows), in a private
# Xvfb and a fresh Wine prefix, and the size of blockfall.exe (part of `make bench`).
# Usage: scripts/wine-bench.sh WINDOWS_BUILD_DIR
set -euo pipefail
windows_dir="$(cd "$1" && pwd)"
bench="$windows_dir/blockfall_loop_bench.exe"
if [ ! -f "$bench" ]; then
    echo "wine-bench: $bench is missing (make windows-tests builds it)" >&2
    exit 1
fi

# shellcheck source=scripts/xvfb.sh
. "$(dirname "$0")/xvfb.sh"
start_private_xvfb
xvfb_cleanup="$(trap -p EXIT | sed "s/^trap -- '//; s/' EXIT$//")"
export WINEPREFIX
WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/blockfall-wine.XXXXXX")"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
stop_wine() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    eval "$xvfb_cleanup"
}
trap stop_wine EXIT
wineserver -p
wineboot -i >/dev/null 2>&1

echo "wine loop: $(wine --version), indicative figures"
echo "wine loop: blockfall.exe is $(stat -c %s "$windows_dir/blockfall.exe") bytes"
wine "$bench"
