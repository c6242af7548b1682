#!/usr/bin/env bash
# The Windows program's loop figures under Wine (indicative: Wine is not Windows), in a private
# Xvfb and a fresh Wine prefix (bench/loop, started by platforms/win32/bench/Win32LoopBench.cpp),
# and the size of blockfall.exe (part of `make bench`).
# Usage: scripts/wine-bench.sh WINDOWS_BUILD_DIR
set -euo pipefail
windows_dir="$(cd "$1" && pwd)"
bench="$windows_dir/blockfall_loop_bench.exe"
if [ ! -f "$bench" ]; then
    echo "wine-bench: $bench is missing (make build-windows-tests builds it)" >&2
    exit 1
fi

# shellcheck source=scripts/wine.sh
. "$(dirname "$0")/wine.sh"
start_private_wine

echo "wine loop: $(wine --version), indicative figures"
echo "wine loop: blockfall.exe is $(stat -c %s "$windows_dir/blockfall.exe") bytes"
# The "figure" lines are for tables; the report's own lines say the same.
wine "$bench" | grep -v '^figure '

