# A virtual desktop for tests and benchmarks: Xvfb, the openbox window manager (so maximize,
# minimize and full screen really happen) and a session bus.  Source it, then call
# start_desktop_session and stop_desktop_session.

start_desktop_session() {
    desktop_pids=()
    local display
    for display in $(seq 90 140); do
        [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ] || break
    done
    Xvfb ":$display" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
    desktop_pids+=($!)
    export DISPLAY=":$display"
    local waited=0
    until xdpyinfo >/dev/null 2>&1; do
        sleep 0.1
        waited=$((waited + 1))
        if [ "$waited" -gt 100 ]; then echo "Xvfb did not start" >&2; return 1; fi
    done
    local bus
    bus=$(dbus-daemon --config-file="$(dirname "${BASH_SOURCE[0]}")/session-bus.conf" --fork \
        --print-address=1 --print-pid=1)
    export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
    desktop_pids+=("$(sed -n 2p <<<"$bus")")
    openbox >/dev/null 2>&1 &
    desktop_pids+=($!)
    export GSK_RENDERER=cairo GTK_A11Y=none
    trap stop_desktop_session EXIT
}

stop_desktop_session() {
    local pid
    for pid in "${desktop_pids[@]:-}"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    done
    desktop_pids=()
    unset DBUS_SESSION_BUS_ADDRESS
}
