#!/usr/bin/env bash
# Builds the Debian package into BUILD_DIR/dist, from a build tree of its own as a distribution
# builds it: installed under /usr with the program in /usr/games, compiled and linked with the
# flags of dpkg-buildflags with all of its hardening, and without the tests.
# Usage: scripts/build-package.sh BUILD_DIR [JOBS]   (`make package`)
set -euo pipefail
build_dir="$(realpath -m "${1:?usage: build-package.sh BUILD_DIR [JOBS]}")"
jobs="${2:-2}"
cd "$(dirname "$0")/.."

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# dpkg-buildflags of Debian 12 has no control-flow protection yet; it is added where the
# compiler has it.
if echo 'int main() {}' | "${CXX:-c++}" -fcf-protection -x c++ -o /dev/null - 2>/dev/null; then
    export DEB_CXXFLAGS_MAINT_APPEND=-fcf-protection
fi
# CMake compiles C++ with CXXFLAGS alone, so the preprocessor's flags go with them.
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"

# Build type None: the flags above are all the compiler gets.
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=None -DBUILD_TESTING=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
scripts/cmake-build.sh "$build_dir" -j "$jobs"
cd "$build_dir"
cpack
