#!/usr/bin/env bash
# Builds the Debian package into BUILD_DIR/dist, from a build tree of its own (the preset
# package) as a distribution builds it: installed under /usr with the program in /usr/games,
# compiled and linked with the flags of dpkg-buildflags with all of its hardening
# (scripts/debian-build-flags.sh), and without the tests.
# Given PROGRAM_TREE, a build tree of the same sources configured with exactly those flags (the
# Makefile's is), the package takes the program, icons and documents built there instead of
# building them once more; a tree with other flags is not used, and everything is built here.
# Usage: scripts/build-package.sh BUILD_DIR [JOBS [PROGRAM_TREE]]   (`make package`)
set -euo pipefail
build_dir="$(realpath -m "${1:?usage: build-package.sh BUILD_DIR [JOBS [PROGRAM_TREE]]}")"
jobs="${2:-2}"
program_tree="${3:+$(realpath -m "$3")}"
cd "$(dirname "$0")/.."

mapfile -t flags < <(scripts/debian-build-flags.sh)
if [ ${#flags[@]} -eq 0 ]; then
    echo "build-package: dpkg-buildflags is missing (Debian package dpkg-dev)" >&2
    exit 1
fi

# The value of a variable in the CMake cache of `tree`.
cached() {
    sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"
}

prebuilt=""
if [ -n "$program_tree" ]; then
    reason=""
    if [ ! -f "$program_tree/CMakeCache.txt" ] || [ ! -x "$program_tree/blockfall" ]; then
        reason="it holds no built program"
    elif [ "$(cached "$program_tree" CMAKE_HOME_DIRECTORY)" != "$(pwd)" ]; then
        reason="it is built from other sources"
    else
        for flag in "${flags[@]}"; do
            name="${flag%%=*}"
            name="${name#-D}"
            if [ "$(cached "$program_tree" "$name")" != "${flag#*=}" ]; then
                reason="its $name differs from Debian's"
            fi
        done
    fi
    if [ -z "$reason" ]; then
        # Brought up to date first, so the package holds what these sources build.
        scripts/cmake-build.sh "$program_tree" -j "$jobs" --target blockfall blockfall_icons \
            blockfall_docs
        # Stripped here as cpack strips the programs it builds (the tree's keeps its symbols).
        mkdir -p "$build_dir"
        prebuilt="$build_dir/blockfall-from-$(basename "$program_tree")"
        cp "$program_tree/blockfall" "$prebuilt"
        strip "$prebuilt"
        echo "build-package: the program comes from $program_tree, built with Debian's flags"
    else
        echo "build-package: the program is compiled here: $program_tree is not used, $reason"
    fi
fi

cmake --preset package -B "$build_dir" -DBLOCKFALL_PREBUILT_PROGRAM="$prebuilt" \
    -DBLOCKFALL_PREBUILT_TREE="${prebuilt:+$program_tree}" >/dev/null
# With a prebuilt tree there is nothing to build here, and cpack builds nothing (Install.cmake).
[ -n "$prebuilt" ] || scripts/cmake-build.sh "$build_dir" -j "$jobs"
cd "$build_dir"
cpack
