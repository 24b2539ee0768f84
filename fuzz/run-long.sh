#!/usr/bin/env bash
# The long run of the message-handler fuzzers, by hand: each target gets RUNS inputs (default one
# million) from its committed seeds, in a scratch corpus under the build tree, with the sanitizer
# options CI uses, split over JOBS processes (default 1) that share the scratch corpus. A finding
# leaves crash-*/leak-*/oom-* files in the log folder and fails.
#
#     make build-asan && JOBS=2 fuzz/run-long.sh [RUNS] [target ...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="${KQ_ASAN_DIR:-$root/build/asan}"
runs="${1:-1000000}"
jobs="${JOBS:-1}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(server_item_fuzzer game_server_fuzzer logon_server_fuzzer table_rules_fuzzer)
fi
logs="$build/fuzz-long"
mkdir -p "$logs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$root/tools/setup/lsan.supp:print_suppressions=0"
status=0
for target in "${targets[@]}"; do
    binary="$(find "$build/fuzz" -type f -name "$target" -perm -u+x | head -n1)"
    if [ -z "$binary" ]; then
        echo "$target: not built (make build-asan)" >&2
        status=1
        continue
    fi
    scratch="$logs/$target-corpus"
    mkdir -p "$scratch"
    start=$(date +%s)
    mkdir -p "$logs/$target"
    rm -f "$logs/$target"/fuzz-*.log
    if (cd "$logs/$target" && "$binary" -runs=$((runs / jobs)) -jobs="$jobs" -workers="$jobs" -max_len=20000 \
            -print_final_stats=1 "$scratch" "$root/fuzz/corpus/$target" >"$logs/$target.log" 2>&1) \
        && ! ls "$logs/$target" | grep -qE '^(crash|leak|oom|timeout)-'; then
        result=clean
    else
        result="FINDING (see $logs/$target)"
        status=1
    fi
    # Each job prints its own count into its own log (the main log repeats them); their sum is
    # the run's.
    executed=$(cat "$logs/$target"/fuzz-*.log 2>/dev/null \
        | awk '/stat::number_of_executed_units/ { sum += $2 } END { print sum + 0 }')
    echo "$target: $executed inputs in $jobs job(s), $(( $(date +%s) - start )) s: $result"
done
exit $status
