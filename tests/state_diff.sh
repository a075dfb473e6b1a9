#!/usr/bin/env bash
# What a test leaves behind that the reset before the next test does not put
# back: runs the in-process tests (in a shuffled order with a seed given, else
# in their own order) with QORDA_STATE_DIFF set and names each changed byte
# range by the variable that holds it, with the test that left it changed.
#
#   tests/state_diff.sh BUILD [SEED]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: tests/state_diff.sh BUILD [SEED]}
seed=${2:-}
whole_program=$(grep -ho '^\(TEST\|TEST_F\|TEST_P\)([A-Za-z_0-9]*' tests/scenario/*.cpp | sed 's/.*(//' | sort -u |
    sed 's/$/.*/' | tr '\n' ':')
filter="-${whole_program}*/ScreenTour.*:ScreenTour.*"
args=(--gtest_filter="$filter" --gtest_brief=1)
[ -n "$seed" ] && args+=(--gtest_shuffle --gtest_random_seed="$seed")
out=$(mktemp)
trap 'rm -f "$out"' EXIT
QORDA_STATE_DIFF=1 "$build/qorda_tests" "${args[@]}" 2>&1 | grep '^STATEDIFF' >"$out" || true
nm -C -S --defined-only "$build/qorda_tests" | awk 'NF >= 4 && $3 ~ /^[bBdD]$/' |
    python3 -c '
import bisect, sys
syms = []
for line in sys.stdin:
    parts = line.rstrip("\n").split(" ", 3)
    syms.append((int(parts[0], 16), int(parts[1], 16), parts[3]))
syms.sort()
starts = [s[0] for s in syms]
seen = {}
for line in open(sys.argv[1]):
    _, test, off, length = line.split()
    a = int(off, 16)
    i = bisect.bisect_right(starts, a) - 1
    name = "?"
    if i >= 0 and a < syms[i][0] + max(syms[i][1], 1):
        name = syms[i][2]
    seen.setdefault(name, test)
for name, test in sorted(seen.items(), key=lambda kv: kv[0]):
    print(f"{name}\tleft by {test}")
' "$out"
