#!/usr/bin/env bash
# The real program in an Xvfb of its own, under valgrind memcheck, driven through a scripted
# session (new game, moves, turns, drops, help, pause, a game played out, a second game, the
# window closed as a window manager closes it). Fails on any leak or memory error that the
# suppressions of system libraries (scripts/sanitizers/valgrind.supp) do not cover.
# Usage: scripts/leak-check.sh [build-dir]   (`make leak-check`)
set -euo pipefail
build_dir="${1:-build}"
here="$(cd "$(dirname "$0")" && pwd)"
program="$build_dir/blockfall"
driver="$build_dir/tools/session/blockfall_send_keys"
for f in "$program" "$driver"; do
    [ -x "$f" ] || { echo "leak-check: $f is missing (make build-tests)" >&2; exit 1; }
done

# shellcheck source=scripts/xvfb.sh
. "$here/xvfb.sh"
log="$build_dir/leak-check.log"
start_private_xvfb

valgrind --tool=memcheck --leak-check=full --show-leak-kinds=definite,indirect,possible \
    --errors-for-leak-kinds=definite,indirect,possible --track-origins=yes \
    --suppressions="$here/sanitizers/valgrind.supp" --gen-suppressions=all \
    --error-exitcode=3 --log-file="$log" "$program" &
program_pid=$!

session="F1 F1 Return Left*3 Up Control_L Down*4 Right*2 space pause:1500 Escape pause:500 Escape
         F1 F1 Up*4 Control_L*4 space*25 pause:1000 Return F1 Escape Escape F1 Left Right
         Down*10 pause:2500 space*3"
"$driver" Form1 "$session"
status=0
wait "$program_pid" || status=$?

grep -E 'ERROR SUMMARY|definitely lost|indirectly lost|possibly lost|still reachable' "$log" || true
if [ "$status" -ne 0 ]; then
    echo "leak-check: FAILED (exit status $status); see $log" >&2
    exit 1
fi
echo "leak-check: no leak or memory error of our own (log: $log)"
