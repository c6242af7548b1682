#!/usr/bin/env bash
# Runs the Windows build's tests under Wine: the unit, stress, corpus and soak tests cross-built
# in the Windows tree, then blockfall.exe played on a private Xvfb by the wine tests of the Linux
# tree. One fresh Wine prefix serves the whole run; its wineserver is stopped and the prefix
# removed at the end. Usage: scripts/wine-tests.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR [JOBS]
set -euo pipefail
windows_dir="$(cd "$1" && pwd)"
linux_dir="$(cd "$2" && pwd)"
jobs="${3:-2}"

# shellcheck source=scripts/xvfb.sh
. "$(dirname "$0")/xvfb.sh"
start_private_xvfb
xvfb_cleanup="$(trap -p EXIT | sed "s/^trap -- '//; s/' EXIT$//")"

export WINEPREFIX
WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/blockfall-wine.XXXXXX")"
# No Mono or Gecko: nothing here needs .NET or HTML, and Wine would offer to install them.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
stop_wine() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    eval "$xvfb_cleanup"
}
trap stop_wine EXIT

start=$(date +%s)
# A wineserver that stays for the whole run rather than ending after each program.
wineserver -p
wineboot -i >/dev/null 2>&1
echo "wine-tests: a fresh Wine prefix took $(($(date +%s) - start)) s"

(cd "$windows_dir" && ctest --output-on-failure --no-tests=error -j "$jobs" -LE soak-full)
export BLOCKFALL_WINDOWS_EXE="$windows_dir/blockfall.exe"
(cd "$linux_dir" && ctest --output-on-failure --no-tests=error -j "$jobs" -L wine)
