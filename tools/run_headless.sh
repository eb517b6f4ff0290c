#!/bin/sh
# Runs a demo on a private virtual display: waits for its window, saves a PNG
# screenshot of it, ends it with Escape, and prints the screenshot's path and
# the program's exit code. Exits with that code.
#   tools/run_headless.sh PROGRAM SCREENSHOT.png
# PROGRAM is a path, or a name looked up on PATH. Needs the headless role.
set -eu
if [ $# -ne 2 ]; then
    echo "usage: $0 PROGRAM SCREENSHOT.png" >&2
    exit 2
fi
program=$1
screenshot=$2

. "$(dirname "$0")/private_xvfb.sh"
server_log=$(mktemp)
demo_pid=""
trap 'if [ -n "$demo_pid" ]; then kill "$demo_pid" 2>/dev/null || true; fi; kill "${xvfb_pid:-}" 2>/dev/null || true; rm -f "$server_log"' EXIT
start_private_xvfb 1024x768x24 "$server_log"

"$program" &
demo_pid=$!
window=""
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name '^Quorlane$' 2>/dev/null | head -n1) && [ -n "$window" ] && break
    kill -0 "$demo_pid" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$window" ]; then
    echo "$program showed no window on $DISPLAY (10 s at most); the server says:" >&2
    cat "$server_log" >&2
    exit 1
fi
sleep 1
mkdir -p "$(dirname "$screenshot")"
xwd -silent -id "$window" | xwdtopnm 2>/dev/null | pnmtopng >"$screenshot"
xdotool windowfocus "$window" 2>/dev/null || true
xdotool key Escape 2>/dev/null || true
status=0
wait "$demo_pid" || status=$?
demo_pid=""
echo "screenshot: $screenshot"
echo "exit code: $status"
exit "$status"
