#!/usr/bin/env bash
# Installs the Debian packages that building needs; with "test" also what the tests need (and
# from npm axe-core, which Debian does not package), with
# "package" also what building the Debian package needs, with "windows" what cross-building the
# Windows program needs (and nothing of the Linux build), with "web" what building the browser
# program needs.
# Only what is missing is installed, so a second run costs a few dpkg queries. Without apt-get
# (another distribution) it names the packages and fails.
set -euo pipefail

# libdecor-0-plugin-1-cairo: the native Wayland window's title bar where the compositor draws
# none (GNOME); apt, told to install no recommends, would leave it out.
build_pkgs=(g++ make cmake pkg-config dpkg-dev libsdl2-dev libsdl2-ttf-dev libfontconfig-dev libpng-dev libx11-dev
    libwayland-dev libxkbcommon-dev libdecor-0-dev libdecor-0-plugin-1-cairo fonts-dejavu-core)
# weston: the game under a real Wayland compositor (its window there loads no EGL or GL).
# chromium, firefox-esr and webkit2gtk-driver (with WebKitGTK's MiniBrowser): the browser build
# played in three engines, over DevTools, Marionette and WebDriver; MiniBrowser draws through
# EGL with Mesa's software driver under Xvfb. wayland-protocols: xdg-shell for the benchmark's
# wayland-client floor program. fuse3 and libfuse3-dev: the virtual game pad (tools/vpad), an
# evdev node served from a FUSE file for SDL's own Linux joystick backend.
# kwin-wayland (with its Xwayland), kwin-style-breeze, libkf5screen-bin (kscreen-doctor, which
# needs qtwayland5), plasma-wayland-protocols (KWin's fake input), dbus and libdbus-1-dev: the
# game under Plasma's compositor, natively and on its Xwayland, on a D-Bus session of its own.
# mutter, pipewire, wireplumber, gstreamer1.0-pipewire with gst-launch-1.0 (gstreamer1.0-tools),
# videoconvert (-plugins-base) and multifilesink (-plugins-good), gdbus (libglib2.0-bin): the
# game under GNOME's compositor, its pictures from a screen cast.
test_pkgs=(googletest libgtest-dev libbenchmark-dev xvfb libx11-dev libxtst-dev desktop-file-utils appstream dpkg-dev lintian
    weston chromium firefox-esr webkit2gtk-driver libegl1 libegl-mesa0 libgl1-mesa-dri wayland-protocols
    fuse3 libfuse3-dev
    kwin-wayland kwin-style-breeze xwayland libkf5screen-bin qtwayland5 plasma-wayland-protocols dbus
    libdbus-1-dev mutter pipewire wireplumber gstreamer1.0-pipewire gstreamer1.0-tools
    gstreamer1.0-plugins-base gstreamer1.0-plugins-good libglib2.0-bin)

# The Windows program: MinGW-w64 with posix threads (windres comes with it); its tests run
# under Wine.
windows_pkgs=(g++-mingw-w64-x86-64-posix make cmake)
wine_pkgs=(wine wine64)

# The browser program: emscripten (its tools run on node), the unit tests under node with
# GoogleTest built from source, the site's font from fonts-dejavu-core, cut down by fontTools'
# pyftsubset (fonttools) and written as WOFF2 (python3-brotli).
web_pkgs=(emscripten nodejs cmake make googletest python3 fonts-dejavu-core fonttools python3-brotli)

package_pkgs=(dpkg-dev)
# `make fuzz` (libFuzzer comes with clang's runtime) and scripts/leak-check.sh.
fuzz_pkgs=(clang-14 libclang-rt-14-dev)
leak_pkgs=(valgrind)

want=("${build_pkgs[@]}")
why="to build the game"
case "${1:-run}" in
    test)
        want+=("${test_pkgs[@]}" "${windows_pkgs[@]}" "${wine_pkgs[@]}" "${web_pkgs[@]}")
        why="to build the game and run its tests (Xvfb, weston, KWin, mutter, Wine, emscripten, Chromium, Firefox, WebKit, lintian)"
        ;;
    windows)
        want=("${windows_pkgs[@]}")
        why="to cross-build the Windows program"
        ;;
    web)
        want=("${web_pkgs[@]}")
        why="to build the browser version"
        ;;
    package)
        want+=("${package_pkgs[@]}")
        why="to build the Debian package"
        ;;
    fuzz)
        want+=("${test_pkgs[@]}" "${fuzz_pkgs[@]}")
        why="to build the fuzzer"
        ;;
    leakcheck)
        want+=("${test_pkgs[@]}" "${leak_pkgs[@]}")
        why="to run the leak check"
        ;;
esac

# npm's packages for the tests: axe-core (Debian has none), at the version that
# platforms/web/tests/e2e/package-lock.json pins, into that folder's node_modules (git ignores
# it). Nothing is fetched at test time.
npm_wanted=false
[ "${1:-run}" = test ] && npm_wanted=true
npm_packages() {
    $npm_wanted || return 0
    local npm_dir pinned installed
    npm_dir="$(cd "$(dirname "$0")/.." && pwd)/platforms/web/tests/e2e"
    pinned=$(sed -n '/"node_modules\/axe-core"/,/"version"/s/.*"version": "\([^"]*\)".*/\1/p' \
        "$npm_dir/package-lock.json")
    installed=
    if [ -f "$npm_dir/node_modules/axe-core/package.json" ]; then
        installed=$(sed -n '0,/^ *"version"/s/^ *"version": "\([^"]*\)".*/\1/p' \
            "$npm_dir/node_modules/axe-core/package.json")
    fi
    [ -n "$pinned" ] && [ "$installed" = "$pinned" ] && return 0
    local log_dir="${BLOCKFALL_LOG_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build-logs}"
    mkdir -p "$log_dir"
    local log="$log_dir/install-deps-npm.log"
    echo "install-deps: installing axe-core $pinned from npm for the browser tests (npm's output: $log)"
    if ! (cd "$npm_dir" && npm ci --no-audit --no-fund) >"$log" 2>&1 </dev/null; then
        echo "install-deps: npm ci failed in $npm_dir; its output:" >&2
        cat "$log" >&2
        exit 1
    fi
}

missing=()
for p in "${want[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
# npm itself: Debian's package, unless a nodejs of another origin carries its own.
if $npm_wanted && ! command -v npm >/dev/null 2>&1; then
    missing+=(npm)
fi
if [ ${#missing[@]} -eq 0 ]; then
    npm_packages
    exit 0
fi

if ! command -v apt-get >/dev/null 2>&1; then
    echo "install-deps: apt-get is not available; install these packages (Debian names) with the system's package manager: ${missing[*]}" >&2
    exit 1
fi
if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "error: packages ${missing[*]} are missing and neither root nor sudo is available to install them" >&2
    exit 1
fi

# apt's progress goes to a log, shown only when it fails; one line says what is installed and why.
log_dir="${BLOCKFALL_LOG_DIR:-$(cd "$(dirname "$0")/.." && pwd)/build-logs}"
mkdir -p "$log_dir"
log="$log_dir/install-deps.log"
echo "install-deps: installing ${missing[*]} ${why} (apt's output: ${log})"
export DEBIAN_FRONTEND=noninteractive
apt_install() {
    "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}
if ! { apt_install || { "${as_root[@]}" apt-get update -q && apt_install; }; } >"$log" 2>&1 </dev/null; then
    echo "install-deps: apt-get failed; its output:" >&2
    cat "$log" >&2
    exit 1
fi
npm_packages
