#!/usr/bin/env bash
# A deployment settings folder for tests that play whole rooms against the server's bots: the
# shipped config/ with bots that answer at once and turns long enough that a slow machine's
# player is never put in trustee by the clock.
# HANDS, when given, is the number of hands of both hand-count choices (short rooms).
#   fast-config.sh SOURCE_CONFIG DEST [TURN_SECONDS [HANDS]]
set -euo pipefail
source=$1 dest=$2 turn=${3:-60} hands=${4:-}
mkdir -p "$dest"
cp -R "$source/." "$dest/"
jq --argjson turn "$turn" --arg hands "$hands" '.bot_delay_ms = [0, 20] | .turn_seconds = $turn
    | if $hands == "" then . else .hand_choices |= map(.hands = ($hands | tonumber)) end' \
    "$source/game.json" >"$dest/game.json"
