#!/usr/bin/env bash
# Opens the host's real window on a private X server (Xvfb), makes it taller than the design
# so the picture is letterboxed, clicks the gallery's button with a real X pointer event and
# waits for the host to report the press; then stops the host with SIGTERM, which the window
# turns into a close, and leaves its last frame in OUT/window.png.
#   window-click.sh HOST OUT
set -euo pipefail
host=$1 out=$2
mkdir -p "$out"
source "$(dirname "$0")/xvfb-window.sh"
start_xvfb

# Under the sanitizers: SDL loads the X11 client libraries and unloads them at exit, and what
# they keep is reported as leaks of unknown modules that no suppression can name. The host's own
# memory is checked by the headless tests; here the leak check is off for the host alone.
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 SDL_VIDEODRIVER=x11 "$host" --gallery --capture "$out/window.png" >"$out/host.out" 2>"$out/host.log" &
host_pid=$!
pids+=($host_pid)
# The first frame is drawn once the window is placed and the gallery built.
await grep -q "scene 1 shown" "$out/host.out"
letterbox_window "$out/host.out"
# The button's centre, design (560, 590) with y up, is window pixel (560, 90 + 720 - 590).
xdotool mousemove --window "$window" 560 220 click 1
await grep -q "GALLERY: button pressed (1)" "$out/host.log"
echo "pressed"

kill -TERM "$host_pid"
status=0
wait "$host_pid" || status=$?
echo "host exit $status"
cat "$out/host.out"
