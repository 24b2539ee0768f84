#!/usr/bin/env bash
# Runs the independent game peer against our reference server's game part and our client's game
# logon.
#
#     tools/game-peer/run-audit.sh [BUILD_DIR]      (default build/test; build/asan works too)
#
# Needs kqmj-server (and, for the second half, kqmj-probe with its game-logon command) built in
# BUILD_DIR. Exit status 0 when every check passes.
set -u
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-build/test}"
case "$build" in /*) ;; *) build="$root/$build" ;; esac
server_bin="$build/server/app/kqmj-server"
probe_bin="$build/tools/kqmj-probe/kqmj-probe"
[ -x "$server_bin" ] || { echo "missing $server_bin (build it first)" >&2; exit 2; }
work="$(mktemp -d)"
server_pid=""
rooms_pid=""
table_pid=""
cleanup() {
    [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null
    [ -n "$rooms_pid" ] && kill "$rooms_pid" 2>/dev/null
    [ -n "$table_pid" ] && kill "$table_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
status=0

echo "== our game server (kqmj-server --game-port 0 --game-type 0) against the peer's client"
"$server_bin" --logon-port 0 --game-port 0 --game-type 0 --data "$work/data" --config "$root/config" \
    >"$work/server.log" 2>&1 &
server_pid=$!
port=""
for _ in $(seq 1 200); do
    port="$(grep -m1 -o 'listening logon 127.0.0.1:[0-9]*' "$work/server.log" | sed 's/.*://')"
    [ -n "$port" ] && break
    sleep 0.05
done
[ -n "$port" ] || { echo "kqmj-server did not start" >&2; cat "$work/server.log"; exit 2; }
python3 "$here/game_client.py" --logon-port "$port" audit --type 0 || status=1

echo "== our private-room server (kqmj-server --game-port 0 --game-type 8) against the peer's client"
"$server_bin" --logon-port 0 --game-port 0 --game-type 8 --data "$work/rooms-data" --config "$root/config" \
    >"$work/rooms.log" 2>&1 &
rooms_pid=$!
port=""
for _ in $(seq 1 200); do
    port="$(grep -m1 -o 'listening logon 127.0.0.1:[0-9]*' "$work/rooms.log" | sed 's/.*://')"
    [ -n "$port" ] && break
    sleep 0.05
done
[ -n "$port" ] || { echo "kqmj-server did not start" >&2; cat "$work/rooms.log"; exit 2; }
python3 "$here/game_client.py" --logon-port "$port" audit-rooms || status=1
kill "$rooms_pid" 2>/dev/null

# Whole rooms on a private-room server: fast bots and short turns, walls from a fixed seed.
table_config="$work/table-config"
cp -r "$root/config" "$table_config"
python3 - "$table_config/game.json" <<'PY'
import json, sys
path = sys.argv[1]
with open(path, encoding="utf-8") as f:
    settings = json.load(f)
settings.update({"turn_seconds": 5, "trustee_seconds": 1, "bot_delay_ms": [5, 20]})
with open(path, "w", encoding="utf-8") as f:
    json.dump(settings, f)
PY
table_pid=""
start_table_server() {  # NAME [--bots 1]: starts kqmj-server, sets $port
    "$server_bin" --logon-port 0 --game-port 0 --game-type 8 --seed 2026 --data "$work/$1-data" \
        --config "$table_config" "${@:2}" >"$work/$1.log" 2>&1 &
    table_pid=$!
    port=""
    for _ in $(seq 1 200); do
        port="$(grep -m1 -o 'listening logon 127.0.0.1:[0-9]*' "$work/$1.log" | sed 's/.*://')"
        [ -n "$port" ] && break
        sleep 0.05
    done
    [ -n "$port" ] || { echo "kqmj-server did not start" >&2; cat "$work/$1.log"; exit 2; }
}
echo "== whole private rooms: four peer clients at one table"
start_table_server four
python3 "$here/audit_table.py" --logon-port "$port" --humans 4 --seed 1 || status=1
kill "$table_pid" 2>/dev/null
echo "== whole private rooms: one peer client and the server's bots (--bots 1)"
start_table_server bots --bots 1
python3 "$here/audit_table.py" --logon-port "$port" --humans 1 --seed 2 || status=1
kill "$table_pid" 2>/dev/null
table_pid=""

echo "== our client's game logon (kqmj-probe game-logon) against the peer's server"
if [ -x "$probe_bin" ] && "$probe_bin" --help 2>&1 | grep -q game-logon; then
    play=""
    "$probe_bin" --help 2>&1 | grep -qE "^  play " && play="--play"
    python3 "$here/probe_audit.py" --probe "$probe_bin" $play || status=1
else
    echo "skipped: $probe_bin has no game-logon command"
fi
exit $status
