#!/usr/bin/env bash
# Measures the processor time the game uses while it waits on the start screen: starts it on a
# private Xvfb display (through the e2e harness tool blockfall_session), waits until its window
# shows the start screen, samples utime + stime of /proc/<pid>/stat over a span of wall-clock
# time and prints the use as a percentage of one core.
#
#     scripts/measure-idle-cpu.sh [seconds]        (default 10; BUILD_DIR defaults to build)
#
# It measures the program of the tree BUILD_DIR as that tree is configured (the release tree has
# the Debian package's flags), bringing the program and the tool up to date there; it configures
# nothing, and stops with what to build when the tree has no tests.
set -euo pipefail

seconds=${1:-10}
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-build}
case $build_dir in /*) ;; *) build_dir=$root/$build_dir ;; esac

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    echo "measure-idle-cpu: $build_dir is not a build tree: run make build-tests first" >&2
    exit 1
fi
if [ ! -d "$build_dir/tools/session" ]; then
    echo "measure-idle-cpu: $build_dir has no session tool (it is configured without the" \
        "tests): run make build-tests, or name a tree with them in BUILD_DIR" >&2
    exit 1
fi
"$root/scripts/cmake-build.sh" "$build_dir" --target blockfall blockfall_session >/dev/null
session_tool=$build_dir/tools/session/blockfall_session

# The tool prints "pid <n>" and "display :<n>", then holds game and display until its stdin
# closes.
coproc SESSION { exec "$session_tool"; }
session_pid=$SESSION_PID
to_session=${SESSION[1]}
from_session=${SESSION[0]}
stop_session() {
    exec {to_session}>&- 2>/dev/null || true
    wait "$session_pid" 2>/dev/null || true
}
trap stop_session EXIT

pid=""
display=""
while read -r -t 30 key value <&"$from_session"; do
    case $key in
        pid) pid=$value ;;
        display) display=$value; break ;;
    esac
done
if [ -z "$pid" ] || [ -z "$display" ]; then
    echo "measure-idle-cpu: the game did not start" >&2
    exit 1
fi

# utime and stime are fields 14 and 15 of the stat line; the command name (field 2) may hold
# spaces, so count from after its closing parenthesis.
cpu_ticks() {
    local stat
    stat=$(<"/proc/$pid/stat")
    stat=${stat##*) }
    read -r -a fields <<<"$stat"
    echo $((fields[11] + fields[12]))
}

ticks_per_second=$(getconf CLK_TCK)
start_ticks=$(cpu_ticks)
start_ns=$(date +%s%N)
sleep "$seconds"
end_ticks=$(cpu_ticks)
end_ns=$(date +%s%N)

awk -v ticks=$((end_ticks - start_ticks)) -v hz="$ticks_per_second" \
    -v ns=$((end_ns - start_ns)) -v display="$display" -v pid="$pid" 'BEGIN {
        wall = ns / 1e9
        cpu = ticks / hz
        printf "blockfall (pid %d on %s), start screen: %d clock ticks (%.2f s) of CPU in %.2f s\n",
               pid, display, ticks, cpu, wall
        printf "= %.2f%% of one core (one tick is %.2f%%)\n", 100 * cpu / wall, 100 / hz / wall
    }'
