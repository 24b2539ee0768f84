#!/usr/bin/env bash
# Runs the independent logon peer against our reference logon server and our client's missions.
#
#     tools/logon-peer/run-audit.sh [BUILD_DIR]      (default build/test; build/asan works too)
#
# Needs kqmj-server and kqmj-probe built in BUILD_DIR:
#     cmake --build build/test --target kqmj-server kqmj-probe
# Exit status 0 when both directions pass every check.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-build/test}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
server_bin="$build/server/app/kqmj-server"
probe_bin="$build/tools/kqmj-probe/kqmj-probe"
for bin in "$server_bin" "$probe_bin"; do
    [ -x "$bin" ] || { echo "missing $bin (build it first)" >&2; exit 2; }
done
work="$(mktemp -d)"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
status=0

echo "== our logon server (kqmj-server, with a private-room game part to list) against the peer's client"
"$server_bin" --logon-port 0 --game-port 0 --game-type 8 --data "$work/data" --config "$root/config" \
    >"$work/server.log" 2>&1 &
pids+=($!)
port=""
for _ in $(seq 1 200); do
    port="$(grep -m1 -o 'listening logon 127.0.0.1:[0-9]*' "$work/server.log" | sed 's/.*://')"
    [ -n "$port" ] && break
    sleep 0.05
done
[ -n "$port" ] || { echo "kqmj-server did not start" >&2; cat "$work/server.log"; exit 2; }
# A player with finished rooms: sign in once, then store two rooms for that account.
user="$(python3 "$here/logon_client.py" --port "$port" --hex 0 signin --openid records-owner \
        --nickname 记录主人 | sed -n 's/.*userId \([0-9]*\) gameId.*/\1/p' | head -1)"
[ -n "$user" ] || { echo "could not sign the records owner in" >&2; exit 2; }
python3 "$here/seed_records.py" --data "$work/data" --user "$user" >/dev/null || status=1
# and one room with more hands than one reply can carry
python3 "$here/seed_records.py" --data "$work/data" --user "$user" --rooms 1 --hands 90 \
    >/dev/null || status=1
python3 "$here/logon_client.py" --port "$port" --hex 0 --game-part-type 8 audit --records-user "$user" \
    || status=1

echo "== our client's missions (kqmj-probe) against the peer's server"
python3 "$here/probe_audit.py" --probe "$probe_bin" || status=1
exit $status
