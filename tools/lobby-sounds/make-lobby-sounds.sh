#!/usr/bin/env bash
# Makes the lobby's sounds of the resource pack from nothing but sox and lame: the home screen's
# background music "dlbj.mp3" (a plucked pentatonic tune over a soft drone, played in a loop).
#   tools/lobby-sounds/make-lobby-sounds.sh [resources folder]
set -euo pipefail

root="${1:-$(cd "$(dirname "$0")/../.." && pwd)/resources}"
for tool in lame sox soxi; do
    command -v "$tool" >/dev/null || { echo "missing $tool: apt-get install sox lame" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# melody FILE BEAT NOTE...: one plucked note per beat, mixed over a drone as long as the tune.
melody() {
    local file="$1" beat="$2"; shift 2
    local parts=() i=0
    for note in "$@"; do
        sox -n -r 22050 -c 1 "$work/n$i.wav" synth "$beat" pluck "$note" fade q 0.005 "$beat" 0.12 gain -6
        parts+=("$work/n$i.wav"); i=$((i + 1))
    done
    sox "${parts[@]}" "$work/tune.wav"
    local length; length="$(soxi -D "$work/tune.wav")"
    sox -n -r 22050 -c 1 "$work/drone.wav" synth "$length" sine C3 sine G3 gain -26 fade q 1 "$length" 1
    sox -m "$work/tune.wav" "$work/drone.wav" "$work/music.wav" norm -4
    lame --silent -m m --resample 22.05 -b 40 "$work/music.wav" "$file"
}

melody "$root/dlbj.mp3" 0.4 C5 D5 E5 G5 E5 D5 C5 A4 G4 A4 C5 D5 E5 D5 C5 C5 \
    E5 G5 A5 G5 E5 D5 C5 D5 E5 D5 C5 A4 G4 A4 C5 C5
echo "wrote the lobby sounds into $root"
