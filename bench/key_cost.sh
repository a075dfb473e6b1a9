#!/usr/bin/env bash
# Instructions a key stroke (press and release) costs on every screen of the
# screen tour: each row of tests/scenario/screen_tour_test.cpp runs the whole
# program headless under callgrind, once with N strokes of a key pair the
# screen handles and stays on show for, and once without; the difference
# over N (tests/support/key_cost.h).  Not a test.
#
#   bench/key_cost.sh BUILD [N] [JOBS]    (BUILD: a Release build folder
#                                          with qorda_tests and qordaapp)
#
# Prints a line a row in the tour's order (the row, the pair, instructions a
# stroke, "ignored" where the screen changes with neither key, "leaves"
# where every pair takes it away, "pauses" where the strokes hold back the
# screen's own work and so cost less than none), then the most and where.
set -euo pipefail
build=$(cd "${1:?usage: key_cost.sh BUILD [N] [JOBS]}" && pwd)
strokes=${2:-40}
jobs=${3:-4}
command -v valgrind >/dev/null || { echo "key_cost.sh: needs valgrind (tools/install-deps --bench)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/rows" "$work/tmp"

# The rows shared out over the jobs by Google Test's sharding.
for ((i = 0; i < jobs; ++i)); do
  TMPDIR=$work/tmp QORDA_KEY_COST=$work/rows QORDA_KEY_COST_STROKES=$strokes \
    GTEST_TOTAL_SHARDS=$jobs GTEST_SHARD_INDEX=$i \
    "$build/qorda_tests" --gtest_filter='ScreenTour.*' --gtest_brief=1 >"$work/log$i" 2>&1 &
done
failed=0
for ((i = 0; i < jobs; ++i)); do
  wait -n || failed=1
done
if [ "$failed" -ne 0 ]; then
  cat "$work"/log* >&2
  echo "key_cost.sh: a row's run failed" >&2
  exit 1
fi

printf '%-40s %-12s %10s\n' screen stroke instr/key
cat "$work"/rows/*.txt | awk -F '\t' '
  { printf "%-40s %-12s %10s %s\n", $1, $2, $3, $4 }
  $3 != "-" && $3 + 0 > most { most = $3 + 0; where = $1 }
  $3 != "-" { ++measured }
  $3 + 0 >= 200000 { ++over }
  END { printf "\n%d screens measured, %d at 200,000 or more; the most: %d (%s)\n", measured, over, most, where }'
