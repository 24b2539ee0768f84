#!/usr/bin/env bash
# Opens the host's real window on a private X server (Xvfb), makes it taller than the design
# so the picture is letterboxed, clicks the gallery's button with a real X pointer event and
# waits for the host to report the press; then stops the host with SIGTERM, which the window
# turns into a close, and leaves its last frame in OUT/window.png.
#   window-click.sh HOST OUT
set -euo pipefail
host=$1 out=$2
mkdir -p "$out"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT

# Waits (at most 20 s) until the command succeeds.
await() {
    local deadline=$((SECONDS + 20))
    until "$@"; do
        [ $SECONDS -lt $deadline ] || { echo "timed out: $*"; return 1; }
        sleep 0.05
    done
}

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$out/display" 2>"$out/xvfb.log" &
pids+=($!)
await grep -qE "^[0-9]+$" "$out/display"
export DISPLAY=:$(head -n 1 "$out/display")
echo "display $DISPLAY"

# Under the sanitizers: SDL loads the X11 client libraries and unloads them at exit, and what
# they keep is reported as leaks of unknown modules that no suppression can name. The host's own
# memory is checked by the headless tests; here the leak check is off for the host alone.
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 SDL_VIDEODRIVER=x11 "$host" --gallery --capture "$out/window.png" >"$out/host.out" 2>"$out/host.log" &
host_pid=$!
pids+=($host_pid)
# The first frame is drawn once the window is placed and the gallery built.
await grep -q "scene 1 shown" "$out/host.out"
await sh -c "xdotool search --onlyvisible --name '^KQMJ\$' >'$out/window-id' 2>/dev/null"
window=$(head -n 1 "$out/window-id")

# 1280x900: the 1280x720 picture sits between two 90-pixel bars.
xdotool windowsize "$window" 1280 900
await grep -q "window 1280x900 pixels" "$out/host.out"
# The button's centre, design (560, 590) with y up, is window pixel (560, 90 + 720 - 590).
xdotool mousemove --window "$window" 560 220 click 1
await grep -q "GALLERY: button pressed (1)" "$out/host.log"
echo "pressed"

kill -TERM "$host_pid"
status=0
wait "$host_pid" || status=$?
echo "host exit $status"
cat "$out/host.out"
