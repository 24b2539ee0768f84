#!/usr/bin/env bash
# A deployment settings folder for tests that play whole rooms against the server's bots: the
# shipped config/ with bots that answer at once and turns long enough that a slow machine's
# player is never put in trustee by the clock.
#   fast-config.sh SOURCE_CONFIG DEST [TURN_SECONDS]
set -euo pipefail
source=$1 dest=$2 turn=${3:-60}
mkdir -p "$dest"
cp -R "$source/." "$dest/"
jq --argjson turn "$turn" '.bot_delay_ms = [0, 20] | .turn_seconds = $turn' "$source/game.json" >"$dest/game.json"
