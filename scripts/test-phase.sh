#!/usr/bin/env bash
# Runs one phase of `make test` with its output in a log, and says in one line, once it has
# ended, how it went and how long it took. When the phase fails, its log is printed (the end of
# it if it is long), so the failure is seen without looking for the file.
# Usage: scripts/test-phase.sh NAME -- COMMAND [ARG...]    (log: build-logs/NAME.log)
set -uo pipefail
name="${1:?usage: test-phase.sh NAME -- COMMAND [ARG...]}"
shift
[ "${1:-}" = "--" ] && shift
[ $# -gt 0 ] || { echo "usage: test-phase.sh NAME -- COMMAND [ARG...]" >&2; exit 2; }

log_dir="${BLOCKFALL_LOG_DIR:-build-logs}"
mkdir -p "$log_dir"
log="$log_dir/$name.log"
# The longest log printed whole; of a longer one, its end, where ctest and the compiler sum up.
shown_lines=2000

start=$(date +%s)
"$@" >"$log" 2>&1 </dev/null
status=$?
seconds=$(($(date +%s) - start))
took="$((seconds / 60))m$(printf '%02d' $((seconds % 60)))s"
if [ $status -eq 0 ]; then
    printf '%-18s ok      %s\n' "$name" "$took"
    exit 0
fi
printf '%-18s FAILED  %s (exit code %s; log: %s)\n' "$name" "$took" "$status" "$log"
lines=$(wc -l <"$log")
if [ "$lines" -gt "$shown_lines" ]; then
    echo "---- the last $shown_lines of its $lines lines ($log has them all) ----"
    tail -n "$shown_lines" "$log"
else
    echo "---- $log ----"
    cat "$log"
fi
echo "---- end of $log ----"
exit $status
