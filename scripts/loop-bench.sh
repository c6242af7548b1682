#!/usr/bin/env bash
# Runs the loop benchmark (bench/LoopBench.cpp) inside an Xvfb of its own and prints its
# figures. Usage: scripts/loop-bench.sh [build-dir]   (part of `make bench`)
set -euo pipefail
build_dir="${1:-build}"
bench="$build_dir/bench/blockfall_loop_bench"
if [ ! -x "$bench" ]; then
    echo "loop-bench: $bench is missing (build the tests first)" >&2
    exit 1
fi

# Xvfb picks a free display and writes its number to the descriptor given with -displayfd.
display_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -f "$display_file"' EXIT
for _ in $(seq 100); do
    [ -s "$display_file" ] && break
    sleep 0.05
done
if [ ! -s "$display_file" ]; then
    echo "loop-bench: Xvfb did not start" >&2
    exit 1
fi
display=":$(head -n1 "$display_file")"

echo "loop: machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
DISPLAY="$display" SDL_VIDEODRIVER=x11 "$bench"
