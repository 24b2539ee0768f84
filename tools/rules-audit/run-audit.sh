#!/usr/bin/env bash
# Judges bot-only hands of every variant and bird count with the independent auditor.
#   tools/rules-audit/run-audit.sh [BUILD_DIR] [HANDS]
set -euo pipefail
build=${1:-build/test}
hands=${2:-2000}
here=$(cd "$(dirname "$0")" && pwd)
tool="$build/tools/kqmj-selfplay/kqmj-selfplay"
status=0
for variant in changsha hongzhong hongzhong-discard; do
    for rules in 0 16 32 64 262144; do
        printf '%-18s rules %-7s ' "$variant" "$rules"
        "$tool" --variant "$variant" --hands "$hands" --rules "$rules" --base 2 | python3 "$here/audit.py" || status=1
    done
done
exit $status
