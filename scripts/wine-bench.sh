#!/usr/bin/env bash
# The Windows program's loop figures under Wine (indicative: Wine is not Windows), in a private
# Xvfb and a fresh Wine prefix (bench/loop, started by platforms/win32/bench/Win32LoopBench.cpp),
# and the size of blockfall.exe (part of `make bench`). With the Linux tree's virtual pad
# (tools/vpad), the prefix's first processes are given its node, so that the program's
# controller phases play it through XInput.
# Usage: scripts/wine-bench.sh WINDOWS_BUILD_DIR [LINUX_BUILD_DIR]
set -euo pipefail
windows_dir="$(cd "$1" && pwd)"
vpad="${2:+$(cd "$2" && pwd)/tools/vpad/vpad}"
bench="$windows_dir/blockfall_loop_bench.exe"
if [ ! -f "$bench" ]; then
    echo "wine-bench: $bench is missing (make build-windows-tests builds it)" >&2
    exit 1
fi

if [ -n "$vpad" ] && [ -x "$vpad" ] && [ -c /dev/fuse ]; then
    pad_dir="$(mktemp -d "${TMPDIR:-/tmp}/blockfall-bench-pad.XXXXXX")"
    "$vpad" "$pad_dir" &
    pad_pid=$!
    stop_pad() { kill "$pad_pid" 2>/dev/null; wait "$pad_pid" 2>/dev/null; rmdir "$pad_dir"; }
    trap stop_pad EXIT
    for _ in $(seq 100); do [ -e "$pad_dir/event0" ] && break; sleep 0.1; done
    if [ -e "$pad_dir/event0" ]; then
        export SDL_JOYSTICK_DEVICE="$pad_dir/event0" SDL_JOYSTICK_HIDAPI=0
        export BLOCKFALL_VPAD_CONTROL="$pad_dir/control"
    else
        echo "wine-bench: the virtual pad did not start: no controller figures" >&2
    fi
fi

# shellcheck source=scripts/wine.sh
. "$(dirname "$0")/wine.sh"
start_private_wine
if [ -n "${pad_pid:-}" ]; then
    trap 'stop_private_wine; stop_pad' EXIT
    # Wine's input devices open the pad as the prefix starts; the program, started once they
    # have, finds it at its first read.
    for _ in $(seq 300); do
        [ "$(awk '$1 == "readers" { print $2 }' "$pad_dir/control")" -ge 1 ] 2>/dev/null && break
        sleep 0.1
    done
fi

echo "wine loop: $(wine --version), indicative figures"
echo "wine loop: blockfall.exe is $(stat -c %s "$windows_dir/blockfall.exe") bytes"
# The "figure" lines are for tables; the report's own lines say the same.
wine "$bench" | grep -v '^figure '

