#!/usr/bin/env bash
# Runs the loop benchmark (bench/loop, started by platforms/linux/bench/SdlLoopBench.cpp) under
# each display server the game supports and prints its figures side by side: X11 on an Xvfb of
# its own, and Wayland under weston (its X11 backend, nested in a second Xvfb).
# With BROWSER_FIGURES, the "figure" lines of bench/browser_bench.py, the table has a Browser
# column too.
# The start-up is measured against floor programs (bench/floor) run in turn with it.
# With LOOP_BENCH_STARTUP_ONLY=1 only the start-up figures are taken (`make bench-startup`).
# Usage: scripts/loop-bench.sh [build-dir [BROWSER_FIGURES]]   (part of `make bench`)
set -euo pipefail
build_dir="${1:-build}"
browser_figures="${2:-/dev/null}"
bench="$build_dir/bench/blockfall_loop_bench"
if [ ! -x "$bench" ]; then
    echo "loop-bench: $bench is missing (build the tests first)" >&2
    exit 1
fi
bench_args=()
[ "${LOOP_BENCH_STARTUP_ONLY:-}" = 1 ] && bench_args=(--startup)
work="$(mktemp -d)"
cleanup_work() { rm -rf "$work"; }

# shellcheck source=scripts/xvfb.sh
. "$(dirname "$0")/xvfb.sh"
start_private_xvfb
trap 'stop_private_xvfb; cleanup_work' EXIT

echo "loop: machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), load$(uptime | sed 's/.*load//')"
echo "== X11 (Xvfb $DISPLAY)"
"$bench" "${bench_args[@]}" | tee "$work/x11"

echo "== Wayland (weston $(weston --version 2>/dev/null | awk '{print $2}'), pixman renderer, nested in Xvfb $DISPLAY)"
if ! command -v weston >/dev/null 2>&1; then
    echo "loop-bench: weston is missing (scripts/install-deps.sh test installs it)" >&2
    exit 1
fi
runtime="$work/runtime"
mkdir -m 700 "$runtime"
socket="blockfall-bench-$$"
# No panel: nothing a stray click could start.
printf '[shell]\npanel-position=none\n' >"$runtime/weston.ini"
XDG_RUNTIME_DIR="$runtime" weston --backend=x11-backend.so --use-pixman --socket="$socket" \
    --width=640 --height=720 --idle-time=0 --config="$runtime/weston.ini" >"$work/weston.log" 2>&1 &
weston_pid=$!
trap 'kill "$weston_pid" 2>/dev/null; wait "$weston_pid" 2>/dev/null; stop_private_xvfb; cleanup_work' EXIT
for _ in $(seq 100); do
    [ -S "$runtime/$socket" ] && break
    sleep 0.05
done
if [ ! -S "$runtime/$socket" ]; then
    echo "loop-bench: weston did not start:" >&2
    cat "$work/weston.log" >&2
    exit 1
fi
# SDL is told to use Wayland; DISPLAY stays set only for the benchmark's own key presses,
# which go to the compositor's window.
XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY="$socket" SDL_VIDEODRIVER=wayland "$bench" "${bench_args[@]}" 2> >(
    grep -v -e "^Couldn't open plugin directory" -e "^No plugins found" >&2) | tee "$work/wayland"

figure() { awk -v n="$1" '$1 == "figure" && $2 == n { v = $3 } END { print (v == "" ? "-" : v) }' "$2"; }
row() {
    printf '| %-48s | %10s | %10s | %10s | %-16s |\n' "$1" "$(figure "$2" "$work/x11")" \
        "$(figure "$2" "$work/wayland")" "$(figure "$2" "$browser_figures")" "$3"
}
rule() { printf -- "-%.0s" $(seq "$1"); }
echo
echo "Loop figures by display server (medians where several were measured)"
printf '| %-48s | %10s | %10s | %10s | %-16s |\n' "figure" "X11" "Wayland" "Browser" "goal"
printf '|%s|%s|%s|%s|%s|\n' "$(rule 50)" "$(rule 12)" "$(rule 12)" "$(rule 12)" "$(rule 18)"
row "start-up to first frame (ms)" startup_ms "< 150, web < 300"
row "  floor: minimal Xlib / wayland program (ms)" floor_ms ""
row "  start-up as a multiple of the floor" startup_floor_ratio "<= 4"
row "  fork to main() (ms)" start_main_ms ""
row "  main() to backend started (ms)" start_backend_ms ""
row "  fonts ready (ms)" start_fonts_ms ""
row "  form created, its start-up painting (ms)" start_form_ms ""
row "  window opened (ms)" start_window_ms ""
row "  window opened to first present (ms)" start_present_ms ""
row "    of which the first frame composed (ms)" start_compose_ms ""
row "  the browser's own, navigation to request (ms)" blank_request_ms ""
row "idle CPU, start screen (% of a core)" idle_start_pct "< 0.5, web < 1"
row "idle CPU, pause (% of a core)" idle_pause_pct "< 0.5, web < 1"
row "1 ms gravity: ticks/s" ticks_per_s ">= 950"
row "1 ms gravity: CPU (% of a core)" cpu_1ms_pct "< 15"
row "1 ms gravity: frames/s" frames_per_s "<= refresh"
row "1 ms gravity, hidden tab: ticks/s" ticks_per_s_hidden ""
row "key press to presented frame, level 1 (ms)" key_level1_ms ""
row "key press to presented frame, 1 ms gravity (ms)" key_1ms_ms ""
row "idle CPU, pause, a pad attached (% of a core)" idle_pad_pct "< 0.5"
row "pad press to presented frame, level 1 (ms)" pad_level1_ms "poll + frame"
row "threads besides the UI thread" threads ""
row "  their CPU on the start screen (% of a core)" threads_idle_pct ""
row "  their CPU at 1 ms gravity (% of a core)" threads_1ms_pct ""
row "browser: its processes, with the game's tab" browser_processes ""
row "browser: threads in all its processes" browser_threads ""
row "page, script and wasm, gzipped (KB)" transfer_kb "< 100"
row "  fonts, gzipped (KB)" font_kb ""
