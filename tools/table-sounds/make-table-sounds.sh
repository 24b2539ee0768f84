#!/usr/bin/env bash
# Makes the table's sounds in resources/GameKQMJ/sound/: a Mandarin voice for every card, call
# and quick phrase (male and female), the discard click, the turn warning and the table music.
# The files are committed; run this again only to change them. It needs the packages listed in
# tools/table-sounds/packages.txt (espeak-ng, lame, sox), which CI does not install.
#
#   tools/table-sounds/make-table-sounds.sh [resources folder]
set -euo pipefail

root="${1:-$(cd "$(dirname "$0")/../.." && pwd)/resources}"
out="$root/GameKQMJ/sound"
for tool in espeak-ng lame sox; do
    command -v "$tool" >/dev/null || { echo "missing $tool: apt-get install $(cat "$(dirname "$0")/packages.txt")" >&2; exit 1; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Small mono files: voices are short and the table plays them over music.
encode() { lame --silent -m m --resample 22.05 -b 40 "$1" "$2"; }

# speak <voice> <text> <file>: one voiced line, with the leading silence trimmed.
speak() {
    espeak-ng -v "$1" -s 150 -a 180 -w "$work/raw.wav" "$2"
    sox "$work/raw.wav" "$work/trim.wav" silence 1 0.02 1% reverse silence 1 0.02 1% reverse norm -1
    encode "$work/trim.wav" "$3"
}

numerals=(一 二 三 四 五 六 七 八 九)
honours=(东风 南风 西风 北风 红中 发财 白板)
phrases=(
    "快点吧，我等得花儿都谢了"
    "你的牌打得也太好了"
    "不要走，决战到天亮"
    "大家好，很高兴见到各位"
    "和你合作真是太愉快了"
    "我们交个朋友吧"
    "不好意思，我要离开一会儿"
    "又断线了，网络怎么这么差啊"
    "不要吵了，专心玩游戏吧"
)

declare -A voices=([man]="cmn+m3" [woman]="cmn+f4")
for gender in man woman; do
    voice="${voices[$gender]}"
    dir="$out/putong/$gender"
    mkdir -p "$dir"
    for n in 1 2 3 4 5 6 7 8 9; do
        # Card voice prefixes by colour: mjt2 characters, mjt1 bamboos, mjt3 dots, mjt4 honours.
        speak "$voice" "${numerals[n-1]}万" "$dir/mjt2_$n.mp3"
        speak "$voice" "${numerals[n-1]}条" "$dir/mjt1_$n.mp3"
        speak "$voice" "${numerals[n-1]}筒" "$dir/mjt3_$n.mp3"
    done
    for n in 1 2 3 4 5 6 7; do
        speak "$voice" "${honours[n-1]}" "$dir/mjt4_$n.mp3"
    done
    speak "$voice" "胡了" "$dir/hu1.mp3"
    speak "$voice" "我胡了" "$dir/hu2.mp3"
    speak "$voice" "胡" "$dir/hu3.mp3"
    speak "$voice" "杠" "$dir/gang1.mp3"
    speak "$voice" "开杠" "$dir/gang2.mp3"
    speak "$voice" "杠一个" "$dir/gang3.mp3"
    speak "$voice" "碰" "$dir/peng1.mp3"
    speak "$voice" "碰了" "$dir/peng2.mp3"
    speak "$voice" "碰一个" "$dir/peng3.mp3"
    speak "$voice" "我碰" "$dir/peng4.mp3"
    speak "$voice" "吃" "$dir/chi1.mp3"
    speak "$voice" "吃了" "$dir/chi2.mp3"
    speak "$voice" "吃一个" "$dir/chi3.mp3"
    speak "$voice" "我吃" "$dir/chi4.mp3"
    speak "$voice" "自摸" "$dir/zimo1.mp3"
    speak "$voice" "自摸了" "$dir/zimo2.mp3"
    speak "$voice" "补张" "$dir/buzhang.mp3"
    for n in 1 2 3 4 5 6 7 8 9; do
        speak "$voice" "${phrases[n-1]}" "$dir/fix_msg_$n.mp3"
    done
done

# The discard click: a short knock of two damped tones, like a tile put on the cloth.
sox -n -r 22050 -c 1 "$work/out.wav" synth 0.09 sine 900 sine 1400 fade q 0.002 0.09 0.08 gain -4
encode "$work/out.wav" "$out/putong/man/out.mp3"

# The turn warning: three rising beeps.
for f in 880 988 1175; do sox -n -r 22050 -c 1 "$work/beep$f.wav" synth 0.14 triangle $f fade q 0.01 0.14 0.05 pad 0 0.08; done
sox "$work/beep880.wav" "$work/beep988.wav" "$work/beep1175.wav" "$work/warning.wav" gain -3
encode "$work/warning.wav" "$out/warning.mp3"

# melody <file> <bpm> <notes...>: a plucked pentatonic tune over a soft drone, for looping music.
melody() {
    local file="$1" beat="$2"; shift 2
    local parts=() i=0
    for note in "$@"; do
        sox -n -r 22050 -c 1 "$work/n$i.wav" synth "$beat" pluck "$note" fade q 0.005 "$beat" 0.1 gain -6
        parts+=("$work/n$i.wav"); i=$((i + 1))
    done
    sox "${parts[@]}" "$work/tune.wav"
    local length; length="$(soxi -D "$work/tune.wav")"
    sox -n -r 22050 -c 1 "$work/drone.wav" synth "$length" sine D3 sine A3 gain -24 fade q 1 "$length" 1
    sox -m "$work/tune.wav" "$work/drone.wav" "$work/music.wav" norm -3
    lame --silent -m m --resample 22.05 -b 48 "$work/music.wav" "$file"
    rm -f "$work"/n*.wav
}
mkdir -p "$out"
melody "$out/csmj.mp3" 0.3 D4 E4 G4 A4 B4 A4 G4 E4 D4 E4 G4 E4 D4 B3 A3 B3 D4 E4 G4 A4 G4 E4 D4 D4 \
    A4 B4 D5 B4 A4 G4 E4 G4 A4 G4 E4 D4 E4 G4 A4 B4 A4 G4 E4 D4 B3 D4 D4 D4
melody "$out/dlbj.mp3" 0.36 G4 A4 C5 D5 E5 D5 C5 A4 G4 A4 C5 A4 G4 E4 D4 E4 G4 A4 C5 A4 G4 G4 G4 G4
echo "wrote the table sounds into $out"
