#!/usr/bin/env bash
# Runs phases of `make test` side by side, each through scripts/test-phase.sh (its own log and
# its one line, printed as it ends), and fails when any of them failed, once all have ended.
# A build overlaps the tests of the tree before it: the tests mostly wait on display servers,
# Wine and Chromium, while the build keeps both cores busy. Phases run together must not share
# a build tree.
# Usage: scripts/test-phases.sh NAME -- COMMAND [ARG...] [:: NAME -- COMMAND [ARG...]]...
set -uo pipefail
here="$(dirname "$0")"
pids=()
phase=()
flush() {
    [ ${#phase[@]} -gt 0 ] || return 0
    "$here/test-phase.sh" "${phase[@]}" &
    pids+=($!)
    phase=()
}
for arg in "$@"; do
    if [ "$arg" = "::" ]; then
        flush
    else
        phase+=("$arg")
    fi
done
flush
status=0
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
exit $status
