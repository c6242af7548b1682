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

# shellcheck source=scripts/xvfb.sh
. "$(dirname "$0")/xvfb.sh"
start_private_xvfb

echo "loop: machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
"$bench"
