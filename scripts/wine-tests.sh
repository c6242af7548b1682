#!/usr/bin/env bash
# Runs the Windows build's tests under Wine: the unit, stress, corpus and soak tests cross-built
# in the Windows tree, then blockfall.exe played on a private Xvfb by the wine tests of the Linux
# tree. One fresh Wine prefix serves the whole run; its wineserver is stopped and the prefix
# removed at the end. Usage: scripts/wine-tests.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR [JOBS]
set -euo pipefail
windows_dir="$(cd "$1" && pwd)"
linux_dir="$(cd "$2" && pwd)"
jobs="${3:-2}"

# shellcheck source=scripts/wine.sh
. "$(dirname "$0")/wine.sh"
start=$(date +%s)
start_private_wine
echo "wine-tests: a fresh Wine prefix took $(($(date +%s) - start)) s"

(cd "$windows_dir" && ctest --output-on-failure --no-tests=error -j "$jobs" -LE soak-full)
export BLOCKFALL_WINDOWS_EXE="$windows_dir/blockfall.exe"
(cd "$linux_dir" && ctest --output-on-failure --no-tests=error -j "$jobs" -L wine)
