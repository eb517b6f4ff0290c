# Sourced by bench/run.sh for its Wayland runs:
#   . bench/private_weston.sh
#   start_private_weston WIDTH HEIGHT LOG
#   trap 'stop_private_weston' EXIT
# starts a headless Weston (GL renderer, no idle blanking, no animations) in a
# private XDG_RUNTIME_DIR of mode 0700, its messages in LOG, waits until its
# socket accepts clients (10 s at most), exports XDG_RUNTIME_DIR and
# WAYLAND_DISPLAY and unsets DISPLAY. The caller ends it by the process id in
# weston_pid.
start_private_weston() {
    weston_runtime_dir=$(mktemp -d /tmp/quorlane-bench-weston-XXXXXX) # mode 0700
    printf '[shell]\npanel-position=none\nanimation=none\nclose-animation=none\nstartup-animation=none\nfocus-animation=none\n' \
        >"$weston_runtime_dir/weston.ini"
    XDG_RUNTIME_DIR=$weston_runtime_dir WAYLAND_DISPLAY= WAYLAND_SOCKET= DISPLAY= \
        weston --backend=headless-backend.so --socket=bench --use-gl --idle-time=0 \
        --width="$1" --height="$2" --config="$weston_runtime_dir/weston.ini" >"$3" 2>&1 &
    weston_pid=$!
    for _ in $(seq 100); do [ -S "$weston_runtime_dir/bench" ] && break; sleep 0.1; done
    if ! [ -S "$weston_runtime_dir/bench" ]; then
        stop_private_weston
        echo "weston did not start (see $3)" >&2
        return 1
    fi
    XDG_RUNTIME_DIR=$weston_runtime_dir
    WAYLAND_DISPLAY=bench
    export XDG_RUNTIME_DIR WAYLAND_DISPLAY
    unset DISPLAY WAYLAND_SOCKET
}

stop_private_weston() {
    if [ -n "${weston_pid:-}" ]; then
        kill "$weston_pid" 2>/dev/null || true
        wait "$weston_pid" 2>/dev/null || true
    fi
    [ -n "${weston_runtime_dir:-}" ] && rm -rf "$weston_runtime_dir"
}
