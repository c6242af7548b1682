#!/usr/bin/env bash
# Configures the build tree BUILD_DIR of the program with the flags of its Debian package
# (scripts/debian-build-flags.sh), then with the further CMake arguments given, quietly.
# Usage: scripts/configure-build.sh BUILD_DIR [CMAKE_ARG...]   (the Makefile's build tree)
set -euo pipefail
build_dir="${1:?usage: configure-build.sh BUILD_DIR [CMAKE_ARG...]}"
shift
cd "$(dirname "$0")/.."
mapfile -t flags < <(scripts/debian-build-flags.sh)
cmake -S . -B "$build_dir" "${flags[@]}" "$@" >/dev/null
