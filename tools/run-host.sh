#!/usr/bin/env bash
# Runs the product: kqmj-server (logon, game part with private rooms and bots, WeChat OAuth
# stub) in the background, then the desktop host pointed at it. Closing the window stops the
# server this run started, and only that one.
#
#   tools/run-host.sh [BUILD] [HOST OPTION ...]   from a clone (BUILD default build/release)
#   P/bin/kqmj-run [HOST OPTION ...]              from an installed tree (cmake --install)
#
# Without a display the run is a headless demonstration: the probe plays a room against the
# bots on the module's table screen, printing each hand as it goes, when it has a `play`
# command; otherwise the host runs off-screen, presses the logon
# screen's WeChat button and stops on the home screen, printing a transcript. Either way the
# run ends by itself. Host options given without a display run the host off-screen with them.
#
# Settings from the environment:
#   KQMJ_DATA         the servers' store and the run's files (default $XDG_DATA_HOME/kqmj, else
#                     ~/.local/share/kqmj); a second run uses the same player, cards and records
#   KQMJ_CONFIG       deployment settings (default: the clone's or the installed config/)
#   KQMJ_LOGON_PORT, KQMJ_GAME_PORT, KQMJ_OAUTH_PORT   ports to listen on (default 0: free ones)
#   KQMJ_BOTS         seconds before bots fill a new private room's empty chairs (default 3)
#   KQMJ_SEED         seed of the server's walls, for a run whose deals repeat (default: random)
#   KQMJ_HEADLESS=1   the headless demonstration even when there is a display
#   KQMJ_START_SECONDS  how long to wait for the server's listening lines (default 20)
set -euo pipefail

say() { echo "kqmj-run: $*" >&2; }
fail() {
    say "error: $*"
    exit 1
}

here=$(cd "$(dirname "$0")" && pwd)
if [ -x "$here/kqmj-host" ] && [ -x "$here/kqmj-server" ]; then
    # Installed: the programs sit next to this script, their data in ../share/kqmj.
    bin=$here
    host=$bin/kqmj-host server=$bin/kqmj-server probe=$bin/kqmj-probe
    share=$(cd "$here/../share/kqmj" && pwd)
else
    build=${1:-build/release}
    [ $# -gt 0 ] && shift
    host=$build/host/kqmj-host server=$build/server/app/kqmj-server probe=$build/tools/kqmj-probe/kqmj-probe
    share=$(cd "$here/.." && pwd)
fi
for program in "$host" "$server"; do
    [ -x "$program" ] || fail "$program is missing: build first (make build-run)"
done

config=$(cd "${KQMJ_CONFIG:-$share/config}" && pwd) || fail "no deployment settings folder ${KQMJ_CONFIG:-$share/config}"
resources=$share/resources
data=${KQMJ_DATA:-${XDG_DATA_HOME:-$HOME/.local/share}/kqmj}
# The store and the per-run copies of the settings (the stub's app secret among them) are the
# player's own.
[ -d "$data" ] || mkdir -p -m 700 "$data"
mkdir -p "$data/logs" "$data/runs"
run=$(mktemp -d "$data/runs/run.XXXXXX")
server_log=$run/server.log

server_pid=
stop_server() {
    local status=$?
    if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
        kill -TERM "$server_pid" 2>/dev/null || true
        # It stops on SIGTERM within a moment; one that hangs is not left behind.
        for _ in $(seq 50); do
            kill -0 "$server_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
    [ -f "$server_log" ] && cp "$server_log" "$data/logs/server.log"
    rm -rf "$run"
    exit "$status"
}
trap stop_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

has_display() { [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${KQMJ_HEADLESS:-0}" != 1 ]; }
# The headless demonstration is watched, not played along: its bots answer briskly (a room of
# eight hands in about a minute instead of several).
server_config=$config
if ! has_display && [ $# -eq 0 ] && command -v jq >/dev/null 2>&1; then
    server_config=$run/server-config
    mkdir -p "$server_config"
    cp -R "$config/." "$server_config/"
    jq '.bot_delay_ms |= (if ((. // [400, 1200])[1]) > 300 then [100, 300] else . end)' "$config/game.json" \
        >"$server_config/game.json"
fi

server_args=(--config "$server_config" --data "$data"
    --logon-port "${KQMJ_LOGON_PORT:-0}" --oauth-port "${KQMJ_OAUTH_PORT:-0}"
    --game-port "${KQMJ_GAME_PORT:-0}" --game-type 8)
if [[ "$("$server" --help)" == *--bots* ]]; then
    server_args+=(--bots "${KQMJ_BOTS:-3}")
fi
if [ -n "${KQMJ_SEED:-}" ]; then
    server_args+=(--seed "$KQMJ_SEED")
fi
"$server" "${server_args[@]}" >"$run/listening" 2>"$server_log" &
server_pid=$!

# The server prints one "listening PART ADDRESS:PORT" line per part once it accepts links.
port_of() { sed -n "s/^listening $1 [^ ]*:\([0-9]*\)$/\1/p" "$run/listening" | head -n 1; }
deadline=$((SECONDS + ${KQMJ_START_SECONDS:-20}))
logon_port= game_port= oauth_port=
while :; do
    logon_port=$(port_of logon) game_port=$(port_of game) oauth_port=$(port_of oauth)
    [ -n "$logon_port" ] && [ -n "$game_port" ] && [ -n "$oauth_port" ] && break
    if ! kill -0 "$server_pid" 2>/dev/null; then
        wait "$server_pid" || true
        server_pid=
        say "kqmj-server did not start; its log ($data/logs/server.log):"
        tail -n 20 "$server_log" >&2
        grep -qi 'in use' "$server_log" && say "a port is taken: choose another with KQMJ_LOGON_PORT, KQMJ_GAME_PORT or KQMJ_OAUTH_PORT"
        exit 1
    fi
    [ $SECONDS -lt $deadline ] || fail "kqmj-server said nothing for ${KQMJ_START_SECONDS:-20} s (log: $server_log)"
    sleep 0.1
done
say "kqmj-server (pid $server_pid): logon 127.0.0.1:$logon_port, game 127.0.0.1:$game_port, oauth 127.0.0.1:$oauth_port; data in $data"

# The host finds the logon server through the pack's script values and the WeChat stub through
# wechat.json: this run's copies of both name the ports just taken and come first.
mkdir -p "$run/resources/Script" "$run/config"
sed -e "s|\(Key=\"address\" Value=\"\)[^\"]*|\\1127.0.0.1|" -e "s|\(Key=\"Port\" Value=\"\)[^\"]*|\\1$logon_port|" \
    "$resources/Script/KQScriptValue.xml" >"$run/resources/Script/KQScriptValue.xml"
cp -R "$config/." "$run/config/"
sed -i "s|\"oauth_base_url\": *\"[^\"]*\"|\"oauth_base_url\": \"http://127.0.0.1:$oauth_port\"|" "$run/config/wechat.json"
host_args=(--config "$run/config" --resources "$run/resources" --resources "$resources")

if has_display; then
    say "the window's log: $data/logs/host.log"
    "$host" "${host_args[@]}" "$@" 2>"$data/logs/host.log"
    exit $?
fi

# Host options without a display: the host runs off-screen with them (tools/make-screenshots.sh
# has it sign in or play a few turns and capture the screen).
if [ $# -gt 0 ]; then
    say "no display: the host runs off-screen with $* (logs: $data/logs/)"
    "$host" --headless "${host_args[@]}" "$@" 2>"$data/logs/host.log"
    exit $?
fi

# Headless demonstration. The desktop player is the stub's configured identity (its entry spans
# two lines of wechat.json: name and openid, then the nickname it registers with).
identity=$(sed -n 's/^ *"identity": *"\([^"]*\)".*/\1/p' "$run/config/wechat.json" | head -n 1)
entry=$(grep -A1 "\"name\": *\"$identity\"" "$run/config/wechat.json" | tr "\n" " " || true)
openid=$(echo "$entry" | sed -n 's/.*"openid": *"\([^"]*\)".*/\1/p')
nickname=$(echo "$entry" | sed -n 's/.*"nickname": *"\([^"]*\)".*/\1/p')
gender=$(echo "$entry" | sed -n 's/.*"sex": *\([0-9]*\).*/\1/p')

# The transcript of the demonstration: each hand in words as it goes; every event, one JSON line
# each, stays in DATA/logs/demo.jsonl (and is the transcript when jq is missing).
transcript() {
    command -v jq >/dev/null 2>&1 || { cat; return; }
    jq -r --unbuffered '
        def tile: (. % 16) as $v | ((. / 16) | floor) as $c
            | if . <= 0 then "?" elif $c < 3 then "\($v)" + ["万", "条", "筒"][$c]
              else (["?", "东", "南", "西", "北", "中", "发", "白"][$v] // "?") end;
        def signed: if . > 0 then "+\(.)" else "\(.)" end;
        if .result == "user" then "signed in: \(.nickname), ID \(.gameId), room cards \(.insure)"
        elif .result == "room" and .played == 0 then "room \(.room): \(.hands) hands, you and the server'"'"'s bots"
        elif .result == "deal" then "hand \(.hand): chair \(.banker) deals; your tiles: \(.cards | map(tile) | join(" "))"
        elif .result == "win" then "  chair \(.chair) wins on \(.card | tile)"
            + (if .chair == .provider then ", self-drawn" else " from chair \(.provider)" end)
        elif .result == "hand-end" then "  hand \(.hand) over: scores \(.scores | map(signed) | join(" "))"
        elif .result == "room-end" then "room \(.room) over after \(.hands) hands: totals \(.totals | map(signed) | join(" "))"
        elif .result == "error" then "error: \(.reason)"
        else empty end'
}

if [ -x "$probe" ] && grep -qw play <<<"$("$probe" --help 2>/dev/null)"; then
    say "no display: the table screen plays a room against the bots (log: $data/logs/probe.log)"
    # The desktop player (the stub's identity, registered with its nickname and gender on first
    # use) creates the room and the bots fill it.
    "$probe" play --address 127.0.0.1 --port "$logon_port" --openid "$openid" --nickname "$nickname" \
        --gender "${gender:-0}" --config "$run/config" --create --resources "$resources" \
        2>"$data/logs/probe.log" | tee "$data/logs/demo.jsonl" | transcript
    exit "${PIPESTATUS[0]}"
fi
say "no display: the host runs off-screen and signs the desktop player in (logs: $data/logs/)"
"$host" --headless --fast --sign-in "${host_args[@]}" "$@" 2>"$data/logs/host.log"
