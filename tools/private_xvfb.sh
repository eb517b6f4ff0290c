# Sourced by scripts that need a private virtual X server:
#   . tools/private_xvfb.sh
#   start_private_xvfb SCREEN LOG [XVFB_OPTION...]
#   trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
# starts Xvfb with one screen of SCREEN (WIDTHxHEIGHTxDEPTH) on a free display
# number, its messages in LOG, waits until it accepts clients (10 s at most),
# and exports DISPLAY. The caller ends it by the process id in xvfb_pid.
# The server never resets: a reset, which comes when the last client leaves
# (a short-lived xdotool before the demo has connected), refuses the
# connections made meanwhile.
start_private_xvfb() {
    xvfb_screen=$1
    xvfb_log=$2
    shift 2
    xvfb_displayfd=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "$xvfb_screen" -nolisten tcp -noreset "$@" 3>"$xvfb_displayfd" 2>"$xvfb_log" &
    xvfb_pid=$!
    for _ in $(seq 100); do [ -s "$xvfb_displayfd" ] && break; sleep 0.1; done
    if ! [ -s "$xvfb_displayfd" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        rm -f "$xvfb_displayfd"
        echo "Xvfb did not start (see $xvfb_log)" >&2
        return 1
    fi
    DISPLAY=":$(head -n1 "$xvfb_displayfd")"
    export DISPLAY
    rm -f "$xvfb_displayfd"
}
