#!/usr/bin/env bash
# Starts the desktop host from a build folder (default build/release).
set -euo pipefail
build=${1:-build/release}
exec "$build/host/kqmj-host" "${@:2}"
