#!/usr/bin/env bash
# The compiler and linker flags a Debian package of the program is built with: those of
# dpkg-buildflags with all of its hardening. Prints them as CMake arguments (build type None, so
# that they are all the compiler gets), one to a line; prints nothing where dpkg-buildflags is
# missing, which leaves the project's own Release flags. The Makefile's build tree and
# scripts/build-package.sh both take them, so one build of the program serves the game, its
# tests and its package. Run from the source tree: the flags map its path away.
set -euo pipefail
command -v dpkg-buildflags >/dev/null 2>&1 || exit 0

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# dpkg-buildflags of Debian 12 has no control-flow protection yet; it is added where the
# compiler has it.
if echo 'int main() {}' | "${CXX:-c++}" -fcf-protection -x c++ -o /dev/null - 2>/dev/null; then
    export DEB_CXXFLAGS_MAINT_APPEND=-fcf-protection
fi
# CMake compiles C++ with CXXFLAGS alone, so the preprocessor's flags go with them.
echo "-DCMAKE_BUILD_TYPE=None"
echo "-DCMAKE_CXX_FLAGS=$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
echo "-DCMAKE_EXE_LINKER_FLAGS=$(dpkg-buildflags --get LDFLAGS)"
