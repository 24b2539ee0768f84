# Sourced by the window tests: the processes they start stopped on exit, a bounded wait, a private
# X server, and the host's window found and made 1280x900, so that the 1280x720 design sits
# between two 90-pixel bars.
#   Before sourcing: out (the output folder); optionally await_seconds (default 20) and a function
#   await_failed, run when a wait times out.
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT

# Waits until the command succeeds.
await() {
    local deadline=$((SECONDS + ${await_seconds:-20}))
    until "$@"; do
        if [ $SECONDS -ge $deadline ]; then
            echo "timed out: $*"
            if declare -F await_failed >/dev/null; then await_failed; fi
            return 1
        fi
        sleep 0.05
    done
}

start_xvfb() {
    Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$out/display" 2>"$out/xvfb.log" &
    pids+=($!)
    await grep -qsE "^[0-9]+$" "$out/display"
    export DISPLAY=:$(head -n 1 "$out/display")
    echo "display $DISPLAY"
}

# Sets $window to the host's window and makes it 1280x900; $1 is the file the host prints to.
letterbox_window() {
    await sh -c "xdotool search --onlyvisible --name '^KQMJ\$' >'$out/window-id' 2>/dev/null"
    window=$(head -n 1 "$out/window-id")
    xdotool windowsize "$window" 1280 900
    await grep -q "window 1280x900 pixels" "$1"
}
