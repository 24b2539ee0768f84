#!/usr/bin/env bash
# Runs the independent wire peer against our servers' core and our client engine, over loopback.
#
#     tools/wire-peer/run-audit.sh [BUILD_DIR]      (default build/test; build/asan works too)
#
# Needs kqsrv_echo and kq_wire_client built in BUILD_DIR:
#     cmake --build build/test --target kqsrv_echo kq_wire_client
# Exit status 0 when both directions pass every check.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-build/test}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
echo_bin="$build/server/core/kqsrv_echo"
client_bin="$build/tools/wire-peer/kq_wire_client"
for bin in "$echo_bin" "$client_bin"; do
    [ -x "$bin" ] || { echo "missing $bin (build it first)" >&2; exit 2; }
done
work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT

# Waits for "listening on 127.0.0.1:PORT" in a log and prints PORT.
port_of() {
    for _ in $(seq 1 200); do
        port="$(grep -m1 -o 'listening on 127.0.0.1:[0-9]*' "$1" 2>/dev/null | sed 's/.*://')"
        [ -n "$port" ] && { echo "$port"; return 0; }
        sleep 0.05
    done
    return 1
}

status=0

echo "== our server core (kqsrv_echo) against the peer's client"
"$echo_bin" --port 0 --heartbeat-ms 250 >"$work/echo.log" 2>&1 &
pids+=($!)
port="$(port_of "$work/echo.log")" || { echo "kqsrv_echo did not start" >&2; cat "$work/echo.log"; exit 2; }
python3 "$here/peer_client.py" --port "$port" || status=1

echo "== our client engine (kq_wire_client) against the peer's server"
python3 "$here/peer_server.py" audit --connections 6 >"$work/audit.log" 2>&1 &
audit_pid=$!
pids+=($audit_pid)
port="$(port_of "$work/audit.log")" || { echo "peer server did not start" >&2; cat "$work/audit.log"; exit 2; }
"$client_bin" --port "$port" --connections 6 >"$work/client.log" 2>"$work/client.err" || status=1
wait "$audit_pid" || status=1
cat "$work/audit.log"
echo "-- kq_wire_client:"
cat "$work/client.log"
exit $status
