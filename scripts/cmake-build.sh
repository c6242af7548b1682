#!/usr/bin/env bash
# `cmake --build` with its arguments, leaving out the lines that every target prints even when it
# is up to date, so that a build with nothing to do prints nothing.
set -uo pipefail
cmake --build "$@" | grep --line-buffered -v -e '^\[ *[0-9]*%\] Built target ' \
    -e '^Consolidate compiler generated dependencies of target ' \
    -e '^g\?make\[[0-9]*\]: \(Entering\|Leaving\) directory '
status=("${PIPESTATUS[@]}")
exit "${status[0]}"
