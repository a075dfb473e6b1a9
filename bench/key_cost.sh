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
# Prints a line a row in the tour's order (the row, the key or pair,
# instructions a stroke, "ignored" where the screen changes with neither key
# of its pair, "pauses" where the strokes hold back the screen's own work
# and so cost less than none).  A pausing row has a line of its pair's key
# handling too, "key handling, pauses": the same strokes with callgrind
# counting only the main loop's reading and serving of the key records, the
# figure its screen is counted by.  Every row has one stroke of each key it
# goes on by (the row's way on, else Enter), that stroke against none, both
# runs ended just after it was handled: "one stroke, leaves" where every
# pair takes the screen away, "one stroke, way on" where a pair keeps it on
# show, "one stroke, ignored" where the pair is ignored; a pausing row has
# such a line of the pair's first key too.  One whose stroke shows no
# picture within a second says so.  Then the counts (the ways on at 200,000
# or more by name) and the most.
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
  { one = $4 ~ /^one stroke/; leaves = $4 ~ /^one stroke, leaves/; going = $4 ~ /^one stroke, way on/ }
  $4 ~ /no picture/ { ++unseen }
  $3 == "-" { ++gone; next }
  { handling = $4 ~ /^key handling/; checking = $4 == "key handling, check" }
  !one && $4 != "pauses" && !checking { ++pairs; if ($3 + 0 >= 200000) ++pairs_over }
  leaves { ++left; if ($3 + 0 >= 200000) ++left_over }
  going { ++kept_on; if ($3 + 0 >= 200000) { ++kept_on_over; over = over "  " $1 " (" $2 ") " $3 "\n" } }
  one && !leaves && !going { ++way_on; if ($3 + 0 >= 200000) ++way_on_over }
  $4 != "pauses" && !checking && $3 + 0 > most { most = $3 + 0; where = $1 " (" $2 ")" }
  handling && !checking { ++handled }
  END {
    printf "\n%d screens by a key pair, %d at 200,000 or more", pairs, pairs_over
    if (handled) printf " (%d of them by the key handling)", handled
    printf "\n"
    printf "%d screens every pair leaves, by one stroke: %d at 200,000 or more\n", left, left_over
    printf "%d ignored or pausing screens, one stroke of their way on: %d at 200,000 or more\n", way_on, way_on_over
    printf "%d ways on of screens a pair keeps on show, by one stroke: %d at 200,000 or more\n", kept_on, kept_on_over
    printf "%s", over
    if (unseen) printf "%d one strokes show no picture within 1 s (the key may act after the runs end)\n", unseen
    if (gone) printf "%d screens gone before the stroke\n", gone
    printf "the most: %d, %s\n", most, where
  }'
