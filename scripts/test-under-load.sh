#!/usr/bin/env bash
# Runs the timing-sensitive test groups RUNS times each, in rounds, under a load the machine can
# reproduce, and prints each run and then each group's pass count, time and the load average
# seen while its runs ran.
# Usage: scripts/test-under-load.sh [GROUP...]        (every group when none is named; a group
# named twice runs twice a round)
# Environment: RUNS (20), BUILD_DIR (build), WIN_DIR (build-windows), WEB_SITE_DIR (build-web),
# LOAD_LOG_DIR (build-logs/under-load), STOP_AT (seconds since the epoch: no round starts after
# it, for a run that must end by a given time; each group's count says how many it took),
# LOAD_CPUS (the CPUs it keeps to, as taskset lists them; "all" for every one it may use).
# `make test-under-load` builds what the groups need first.
#
# The harness, its load and its runs keep to two CPUs (the first two it may use, unless
# LOAD_CPUS says otherwise), so that the load weighs on a machine of any size as on the two
# cores of the smallest, and harnesses on other CPUs can run beside it. Its load figure is the
# run queue of those CPUs alone (scripts/load/run_queue.py), sampled every 5 s: what the
# 1-minute load average follows, without what runs on the other CPUs.
#
# The load, from before the first run to the end:
#   - two busy loops;
#   - a parallel build (-j 2, no compiler cache) of a scratch copy of the committed tree, begun
#     anew each time it ends;
#   - headless Chromium playing the site (scripts/load/browser_player.py).
# Each run's output goes to LOAD_LOG_DIR/<group>-<n>.log; a passing run's log is removed (but a
# fresh clone's, kept as <n>.passed.log for its phases' times), a failing run's kept with the
# pictures of the failure it left in the build tree. A run counts as
# passed only when every test in it ran and passed: a skipped test fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

allowed_cpus() {
    python3 -c 'import os, sys; print(",".join(map(str, sorted(os.sched_getaffinity(0))[:int(sys.argv[1])])))' "$1"
}
cpus=${LOAD_CPUS:-$(allowed_cpus 2)}
[ "$cpus" != all ] || cpus=$(allowed_cpus 100000)
if [ "${BLOCKFALL_LOAD_CPUS:-}" != "$cpus" ]; then
    if ! taskset -c "$cpus" true 2>/dev/null; then
        echo "test-under-load: LOAD_CPUS must list CPUs this machine has, as taskset does (0,1 or" \
            "2-3), not '$cpus'" >&2
        exit 2
    fi
    BLOCKFALL_LOAD_CPUS=$cpus exec taskset -c "$cpus" "$root/scripts/test-under-load.sh" "$@"
fi
runs=${RUNS:-20}
build_dir=$(realpath -m "${BUILD_DIR:-build}")
win_dir=$(realpath -m "${WIN_DIR:-build-windows}")
site_dir=$(realpath -m "${WEB_SITE_DIR:-build-web}")
log_dir=$(realpath -m "${LOAD_LOG_DIR:-build-logs/under-load}")

# The groups, name and command (run by bash from the top of the tree). Another group, such as
# the browser tests in another engine, is one more line.
group_table=(
    "x11|cd '$build_dir' && ctest --output-on-failure --no-tests=error -L e2e -E 'Wayland'"
    "wayland|cd '$build_dir' && ctest --output-on-failure --no-tests=error -L e2e -R 'Wayland'"
    "pad|cd '$build_dir' && ctest --output-on-failure --no-tests=error -L '^pad$'"
    "wine|. scripts/wine.sh && start_private_wine && BLOCKFALL_WINDOWS_EXE='$win_dir/blockfall.exe' && export BLOCKFALL_WINDOWS_EXE && cd '$build_dir' && ctest --output-on-failure --no-tests=error -L wine"
    "chromium|cd '$build_dir' && ctest --output-on-failure --no-tests=error -L web-chromium"
    "firefox|cd '$build_dir' && ctest --output-on-failure --no-tests=error -L web-firefox"
    "webkit|cd '$build_dir' && ctest --output-on-failure --no-tests=error -L web-webkit"
    "vpad|cd '$build_dir' && ctest --output-on-failure --no-tests=error -L vpad"
    "desktops|cd '$build_dir' && ctest --output-on-failure --no-tests=error -L desktops"
)

# Groups run only when named. fresh-clone: a fresh clone of the committed tree through the whole
# `make test`, as CI runs it (its log is kept, with the clone, when it fails).
named_table=(
    "fresh-clone|dir=\$(mktemp -d \"\${TMPDIR:-/tmp}/blockfall-fresh.XXXXXX\") && git clone -q '$root' \"\$dir/blockfall\" && if make -C \"\$dir/blockfall\" test >\"\$dir/make-test.log\" 2>&1; then cat \"\$dir/make-test.log\"; rm -rf \"\$dir\"; else tail -n 40 \"\$dir/make-test.log\"; echo \"the clone and its log: \$dir\"; exit 1; fi"
)

command_of() {
    local entry
    for entry in "${group_table[@]}" "${named_table[@]}"; do
        if [ "${entry%%|*}" = "$1" ]; then
            printf '%s\n' "${entry#*|}"
            return 0
        fi
    done
    return 1
}

all_groups=()
for entry in "${group_table[@]}"; do all_groups+=("${entry%%|*}"); done
[ $# -gt 0 ] || set -- "${all_groups[@]}"
for group in "$@"; do
    if ! command_of "$group" >/dev/null; then
        echo "test-under-load: no group '$group'; the groups are: ${all_groups[*]}" \
            "(and, when named: ${named_table[*]%%|*})" >&2
        exit 2
    fi
done
if ! [[ "$runs" =~ ^[1-9][0-9]*$ ]]; then
    echo "test-under-load: RUNS must be a whole number of runs, not '$runs'" >&2
    exit 2
fi
if [ ! -f "$site_dir/index.html" ]; then
    echo "test-under-load: the site is not built in $site_dir (make build-web): no browser to play it" >&2
    exit 2
fi

mkdir -p "$log_dir"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/blockfall-load-build.XXXXXX")
load_file="$log_dir/load-average.txt"
: >"$load_file"
load_pids=()

run_pid=""
stop_load() {
    local pid
    # A run cut short ends with the load: its process group, the browsers its tests started
    # in it among them.
    if [ -n "$run_pid" ]; then
        kill -TERM -- "-$run_pid" 2>/dev/null || true
        wait "$run_pid" 2>/dev/null || true
    fi
    for pid in "${load_pids[@]}"; do
        kill -TERM -- "-$pid" 2>/dev/null || true
    done
    for pid in "${load_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$scratch"
}
trap stop_load EXIT
trap 'exit 130' INT TERM

# Each part of the load in a process group of its own, so that stopping it stops its children.
start_load() {
    setsid bash -c "$1" </dev/null >>"$log_dir/load.log" 2>&1 &
    load_pids+=("$!")
}

git archive --format=tar HEAD | tar -x -C "$scratch"
start_load "exec yes >/dev/null"
start_load "exec yes >/dev/null"
start_load "cd '$scratch' && while true; do
    cmake -S . -B build -DBUILD_TESTING=ON >/dev/null &&
        CCACHE_DISABLE=1 cmake --build build -j 2 >/dev/null 2>&1
    rm -rf build
done"
start_load "PYTHONPATH='$root/tools' exec python3 '$root/scripts/load/browser_player.py' --site '$site_dir'"
start_load "exec python3 '$root/scripts/load/run_queue.py' --cpus '$cpus' --every 5 >>'$load_file'"

# The run queue sampled from $1 to $2 (seconds since the epoch): mean, least, most.
load_between() {
    awk -v from="$1" -v to="$2" '$1 >= from && $1 <= to {
            n++; sum += $2; if (n == 1 || $2 < lo) lo = $2; if ($2 > hi) hi = $2 }
        END { if (n) printf "load %.1f (%.1f..%.1f)", sum / n, lo, hi; else printf "load ?" }' \
        "$load_file"
}

echo "test-under-load: $runs rounds of: $*, on CPUs $cpus of $(nproc --all); logs of failures in $log_dir"
# Round by round, each group once a round, so that a run cut short by STOP_AT has taken every
# group about as often and each has met the load in all its phases.
declare -A passed ran seconds loads
for group in "$@"; do
    passed[$group]=0
    ran[$group]=0
    seconds[$group]=0
    loads[$group]=""
done
for n in $(seq "$runs"); do
    if [ -n "${STOP_AT:-}" ] && [ "$(date +%s)" -ge "$STOP_AT" ]; then
        echo "test-under-load: STOP_AT reached after $((n - 1)) rounds"
        break
    fi
    for group in "$@"; do
        command=$(command_of "$group")
        log="$log_dir/$group-$((ran[$group] + 1)).log"
        marker="$log_dir/.run-start"
        touch "$marker"
        run_start=$(date +%s)
        # In the background, in a group of its own, so that a stop is taken at once (bash
        # takes a trapped signal only once its foreground command ends) and ends the run too.
        setsid bash -c "set -e; $command" </dev/null >"$log" 2>&1 &
        run_pid=$!
        status=0
        wait "$run_pid" || status=$?
        run_pid=""
        if [ "$status" = 0 ] && ! grep -q -e '\*\*\*Skipped' -e '\*\*\*Not Run' "$log"; then
            passed[$group]=$((passed[$group] + 1))
            outcome=passed
            if [ "$group" = fresh-clone ]; then
                mv "$log" "${log%.log}.passed.log"
                outcome="passed: ${log%.log}.passed.log"
            else
                rm -f "$log"
            fi
        else
            # The pictures the failing tests saved in the build tree go with the log.
            find "$build_dir" -name '*.png' -newer "$marker" -not -path '*/CMakeFiles/*' \
                -exec mv -t "$log_dir" --backup=numbered {} + 2>/dev/null || true
            outcome="FAILED: $log"
        fi
        run_end=$(date +%s)
        ran[$group]=$((ran[$group] + 1))
        seconds[$group]=$((seconds[$group] + run_end - run_start))
        load=$(load_between "$run_start" "$run_end")
        loads[$group]+="${load#load } "
        echo "  round $n: $group $outcome  $((run_end - run_start)) s  $load"
    done
done
rm -f "$log_dir/.run-start"

echo "test-under-load: done"
failed=0
declare -A reported
for group in "$@"; do
    [ -z "${reported[$group]:-}" ] || continue
    reported[$group]=1
    # Each run's mean load: their least and most.
    range=$(tr ' ' '\n' <<<"${loads[$group]}" | awk '$1 ~ /^[0-9.]+$/ {
            if (n++ == 0 || $1 < lo) lo = $1; if ($1 > hi) hi = $1 }
        END { if (n) printf "load %.1f..%.1f", lo, hi; else printf "load ?" }')
    echo "  $group ${passed[$group]}/${ran[$group]}  ${seconds[$group]} s  $range"
    [ "${passed[$group]}" = "${ran[$group]}" ] || failed=1
done
exit "$failed"
