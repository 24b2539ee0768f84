#!/usr/bin/env bash
# Makes the README's pictures again, with the host's own capture: the home screen after the
# WeChat sign-in, and the table after a few turns of a room the server's bots fill. Both run
# off-screen through tools/run-host.sh (its own server, a scratch data folder), so they need no
# display and leave nothing behind but the two files.
#   tools/make-screenshots.sh [BUILD]     (BUILD default build/release; writes docs/home.png, docs/table.png)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build/release}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$here/docs"

bash "$here/tools/fast-config.sh" "$here/config" "$scratch/config"
shoot() {
    KQMJ_DATA="$scratch/data" KQMJ_CONFIG="$scratch/config" KQMJ_BOTS=0 KQMJ_HEADLESS=1 \
        bash "$here/tools/run-host.sh" "$build" --capture-shrink 2 "$@"
}
# 640x360 each: the 1280x720 design averaged down twice each way.
shoot --fast --sign-in --capture "$here/docs/home.png"
shoot --create-room --discards 4 --capture "$here/docs/table.png"
echo "written: docs/home.png docs/table.png"
