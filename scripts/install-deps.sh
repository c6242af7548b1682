#!/usr/bin/env bash
# Installs the Debian packages that building needs; with "test" also what the tests need, with
# "package" also what building the Debian package needs, with "windows" what cross-building the
# Windows program needs (and nothing of the Linux build), with "web" what building the browser
# program needs.
# Only what is missing is installed, so a second run costs a few dpkg queries. Without apt-get
# (another distribution) it names the packages and fails.
set -euo pipefail

build_pkgs=(g++ make cmake pkg-config libsdl2-dev libsdl2-ttf-dev libfontconfig-dev libpng-dev libx11-dev
    libwayland-dev fonts-dejavu-core)
# weston, and the EGL library with its Mesa driver that SDL loads for every Wayland window:
# the game under a real Wayland compositor. chromium: the browser build played headless over
# its DevTools protocol.
test_pkgs=(googletest libgtest-dev libbenchmark-dev xvfb libx11-dev libxtst-dev desktop-file-utils appstream dpkg-dev lintian
    weston libegl1 libegl-mesa0 libgl1-mesa-dri chromium)

# The Windows program: MinGW-w64 with posix threads (windres comes with it); its tests run
# under Wine.
windows_pkgs=(g++-mingw-w64-x86-64-posix make cmake)
wine_pkgs=(wine wine64)

# The browser program: emscripten (its tools run on node), the unit tests under node with
# GoogleTest built from source, the site's font from fonts-dejavu-core, its subsetter in Python.
web_pkgs=(emscripten nodejs cmake make googletest python3 fonts-dejavu-core)

package_pkgs=(dpkg-dev)
# `make fuzz` (libFuzzer comes with clang's runtime) and scripts/leak-check.sh.
fuzz_pkgs=(clang-14 libclang-rt-14-dev)
leak_pkgs=(valgrind)

want=("${build_pkgs[@]}")
case "${1:-run}" in
    test) want+=("${test_pkgs[@]}" "${windows_pkgs[@]}" "${wine_pkgs[@]}" "${web_pkgs[@]}") ;;
    windows) want=("${windows_pkgs[@]}") ;;
    web) want=("${web_pkgs[@]}") ;;
    package) want+=("${package_pkgs[@]}") ;;
    fuzz) want+=("${test_pkgs[@]}" "${fuzz_pkgs[@]}") ;;
    leakcheck) want+=("${test_pkgs[@]}" "${leak_pkgs[@]}") ;;
esac

missing=()
for p in "${want[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
    echo "install-deps: apt-get is not available; install these packages (Debian names) with the system's package manager: ${missing[*]}" >&2
    exit 1
fi
echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "error: packages ${missing[*]} are missing and neither root nor sudo is available to install them" >&2
    exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if ! "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; then
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
