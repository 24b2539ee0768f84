#!/usr/bin/env bash
# The product in its real window on a private X server (Xvfb): tools/run-host.sh starts
# kqmj-server (fast bots) and the host, which signs in and creates a room through the lobby's
# buttons (--create-room). The window is made taller than the design, so the table is
# letterboxed; once the host says it is the player's turn, a real X pointer clicks the drawn
# card twice (raise, play) at its place in the 1280x720 layout, and the host must then tell that
# very card discarded. SIGTERM to the host closes the window; the run must then stop its server
# and exit 0, leaving the last frame in OUT/table.png.
#   window-table.sh SOURCE BUILD OUT
set -euo pipefail
source=$1 build=$2 out=$3
mkdir -p "$out"
await_seconds=30
await_failed() { tail -n 30 "$out/run.out" "$out/run.err"; }
source "$(dirname "$0")/xvfb-window.sh"
start_xvfb

bash "$source/tools/fast-config.sh" "$source/config" "$out/config"
# A fixed wall (seed 1): with a random one a bot may claim the clicked discard at once, and the
# picture would show an empty discard row.
# See window-click.sh: SDL's X11 libraries leave what no leak suppression can name.
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 SDL_VIDEODRIVER=x11 \
    KQMJ_DATA="$out/data" KQMJ_CONFIG="$out/config" KQMJ_BOTS=0 KQMJ_SEED=1 \
    bash "$source/tools/run-host.sh" "$build" --create-room --capture "$out/table.png" >"$out/run.out" 2>"$out/run.err" &
run_pid=$!
pids+=($run_pid)

await grep -q "scene 1 shown" "$out/run.out"
letterbox_window "$out/run.out"
host_pid=$(xdotool getwindowpid "$window")

await grep -q "table: your turn" "$out/run.out"
drawn=$(sed -n 's/.*table: your turn: 14 cards, drew \(0x[0-9a-f]*\)$/\1/p' "$out/run.out" | head -n 1)
[ -n "$drawn" ] || { echo "the first turn is not a full hand:"; cat "$out/run.out"; exit 1; }
echo "drew $drawn"
# Seat 0's hand starts at design (150, 70) and steps 64 to the right; the drawn card comes after
# twelve steps and the 84-point gap: x = 150 + 12 * 64 + 84 = 1002. At rest its centre is at
# height 70, raised at 110; window y = 90 + 720 - height.
xdotool mousemove --window "$window" 1002 740 click 1
xdotool mousemove --window "$window" 1002 700 click 1
await grep -q "table: you discarded $drawn" "$out/run.out"
echo "discarded $drawn"
# The three other seats play next, so by the player's next turn (or the end of the hand) the
# discard has long landed in the picture the host keeps.
next_turn() { [ "$(grep -c "table: your turn" "$out/run.out")" -ge 2 ] || grep -q "table: hand over" "$out/run.out"; }
await next_turn

kill -TERM "$host_pid"
status=0
wait "$run_pid" || status=$?
echo "run exit $status"
server_pid=$(sed -n 's/.*kqmj-server (pid \([0-9]*\)).*/\1/p' "$out/run.err" | head -n 1)
if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    echo "server $server_pid still running"
    status=1
fi
cat "$out/run.out"
exit $status
