# Sourced by the scripts that run the Windows build under Wine: a private Xvfb and a fresh Wine
# prefix with a wineserver that stays for the whole run; at exit the wineserver is stopped and
# the prefix and the Xvfb removed.

# shellcheck source=scripts/xvfb.sh
. "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"

start_private_wine() {
    start_private_xvfb
    export WINEPREFIX
    WINEPREFIX="$(mktemp -d "${TMPDIR:-/tmp}/blockfall-wine.XXXXXX")"
    # No Mono or Gecko: nothing here needs .NET or HTML, and Wine would offer to install them.
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    trap stop_private_wine EXIT
    wineserver -p
    wineboot -i >/dev/null 2>&1
}

stop_private_wine() {
    wineserver -k 2>/dev/null || true
    wineserver -w 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    stop_private_xvfb
}
