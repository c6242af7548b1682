# Sourced by the scripts that run the game on a display of their own: starts an Xvfb on a free
# display number (Xvfb picks it and writes it to descriptor 3), stops it when the script exits,
# and exports DISPLAY with SDL told to use X11.
# -noreset: a desktop's X server always has other clients, so it never resets between two
# programs; without it Xvfb would reset as each program's last connection closed, and the next
# program would wait in its first request while the server reloads its keymap and drivers.
# Scripts with more to clean up call this from their own EXIT trap.
stop_private_xvfb() {
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    rm -f "$xvfb_display_file"
}

start_private_xvfb() {
    xvfb_display_file="$(mktemp)"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$xvfb_display_file" 2>/dev/null &
    xvfb_pid=$!
    trap stop_private_xvfb EXIT
    for _ in $(seq 100); do
        [ -s "$xvfb_display_file" ] && break
        sleep 0.05
    done
    if [ ! -s "$xvfb_display_file" ]; then
        echo "$(basename "$0"): Xvfb did not start" >&2
        exit 1
    fi
    export DISPLAY=":$(head -n1 "$xvfb_display_file")" SDL_VIDEODRIVER=x11
}
