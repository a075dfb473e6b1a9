#!/usr/bin/env bash
# Instructions a key stroke (press and release) costs on a few screens: the
# same headless run of the whole program under callgrind, once with N
# strokes on the screen and once without; the difference over N.  Not a
# test.
#
#   bench/key_cost.sh BUILD [N]     (BUILD: a Release build folder)
set -euo pipefail
build=$(cd "${1:?usage: key_cost.sh BUILD [N]}" && pwd)
strokes=${2:-40}
command -v valgrind >/dev/null || { echo "key_cost.sh: needs valgrind" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A root with its demo database, made once and copied for every run.
"$build/qordaapp" --root "$work/root0" --virtual --until 1 >/dev/null 2>&1 || true

logon="signal 1 dbuv 36 39000
3.0 ENTER
3.1 ENTER_UP"
tree="$logon
6.0 MEASURE
6.1 MEASURE_UP
7.0 SAVE
7.1 SAVE_UP"
# Each screen: the keys that reach it by 10 s, then the key pair that
# moves on it and back (one stroke each).
screens=(
  "main menu|$logon
5.0 F1
5.1 F1_UP
6.0 ENTER
6.1 ENTER_UP|DOWN UP"
  "route tree|$tree
9.0 RIGHT
9.1 RIGHT_UP|DOWN UP"
  "measurement list|$tree
9.0 RIGHT
9.1 RIGHT_UP
9.5 DOWN
9.6 DOWN_UP
10.0 RIGHT
10.1 RIGHT_UP
10.5 DOWN
10.6 DOWN_UP
11.0 RIGHT
11.1 RIGHT_UP
11.5 DOWN
11.6 DOWN_UP
12.0 RIGHT
12.1 RIGHT_UP|DOWN UP"
  "ultrasound screen|$logon|UP DOWN"
)
start=13.0
until=$(awk -v s="$start" -v n="$strokes" 'BEGIN {print s + n * 0.5 + 2}')

# Instructions of one run of the scenario in file $1.
instructions() {
  local dir=$work/run$RANDOM$RANDOM
  cp -r "$work/root0" "$dir"
  valgrind --tool=callgrind --callgrind-out-file="$dir/cg.out" \
    "$build/qordaapp" --root "$dir" --virtual --scenario "$1" --until "$until" >/dev/null 2>&1 || true
  awk '/^summary:/ {print $2}' "$dir/cg.out"
  rm -rf "$dir"
}

printf '%-20s %14s\n' screen "instr/key"
for entry in "${screens[@]}"; do
  IFS='|' read -r name keys pair <<<"$(printf '%s' "$entry" | tr '\n' '\r')"
  keys=$(printf '%s' "$keys" | tr '\r' '\n')
  read -r a b <<<"$pair"
  printf '%s\n' "$keys" >"$work/base"
  {
    printf '%s\n' "$keys"
    awk -v s="$start" -v n="$strokes" -v a="$a" -v b="$b" 'BEGIN {
      for (i = 0; i < n; ++i) {
        k = i % 2 ? b : a
        t = s + i * 0.5
        printf "%.2f %s\n%.2f %s_UP\n", t, k, t + 0.1, k
      }
    }'
  } >"$work/keyed"
  base=$(instructions "$work/base") &&
    keyed=$(instructions "$work/keyed")
  printf '%-20s %14d\n' "$name" $(((keyed - base) / strokes))
done
