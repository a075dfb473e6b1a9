#!/usr/bin/env bash
# The tests that run in the test program's own process (every suite but the
# whole-program runs of tests/scenario and the screen tour, which start the
# instrument in child processes of their own), in a shuffled order, once a
# seed: the seeds given, or three random ones.  Each seed is printed before
# its run, so that a failing order can be run again:
#
#   tests/shuffled.sh BUILD [SEED...]
#   BUILD/qorda_tests --gtest_shuffle --gtest_random_seed=SEED --gtest_filter=...
#
# A failure of any seed ends the script with a failure.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: tests/shuffled.sh BUILD [SEED...]}
shift
seeds=("$@")
if [ ${#seeds[@]} -eq 0 ]; then
    seeds=($((RANDOM % 99999 + 1)) $((RANDOM % 99999 + 1)) $((RANDOM % 99999 + 1)))
fi
# The suites of the whole-program runs, by the test files that hold them.
whole_program=$(grep -ho '^\(TEST\|TEST_F\|TEST_P\)([A-Za-z_0-9]*' tests/scenario/*.cpp | sed 's/.*(//' | sort -u |
    sed 's/$/.*/' | tr '\n' ':')
filter="-${whole_program}*/ScreenTour.*:ScreenTour.*"
for seed in "${seeds[@]}"; do
    echo "== the in-process tests shuffled, seed $seed"
    "$build/qorda_tests" --gtest_shuffle --gtest_random_seed="$seed" --gtest_filter="$filter" --gtest_brief=1
done
