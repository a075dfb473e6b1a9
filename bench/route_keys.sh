#!/usr/bin/env bash
# The keys of the large route databases, in milliseconds of CPU time (user
# and system) of a headless run: Save (the route tree opened to store) with
# nothing else (the screen it leaves takes a second Save only after a new
# freeze), Right on the machine (its level of 1,999 positions opened) with
# Left, Right on its first position (its 49 points) with Left, and Right on
# the first point (its list of 10,003 measurements, of which the list
# holds 10,000) with F1 back.  Two databases: the demo made by
# "qorda-demo-db --nodes 100000 --measurements 1000000" (the point's rows
# stored first) and one whose point holds 10,003 rows spread through
# 1,000,000 of other points, in the order a round stores them ("--round").
#
# Each pair is stroked STROKES times on its screen (Save once, in three
# times the rounds), and the run is measured against the same run whose
# strokes are due only after its end; the median over ROUNDS of the
# difference, divided by the strokes, is the pair's time.  With TZ unset, TZ=UTC and TZ=Europe/Amsterdam in turns; then each
# zone's list against UTC's.  Not a test.
#
#   bench/route_keys.sh BUILD [ROUNDS] [STROKES]     (BUILD: a Release build folder)
#
# With QORDA_ROUTE_KEYS_CALLGRIND=1 each run is counted by callgrind instead,
# the main loop's serving of the key records alone (its serve_key, by
# --toggle-collect): the instructions of a pair, the same from run to run
# (one round is enough; what the system does for a read is not counted).
#
# The level's pair is also split into its two strokes: Right alone (the
# level opened) and Left alone (back from it).  Counted, each is its
# handler's own instructions (NodeTree_HandleBtnRight, NodeTree_HandleBtnLeft
# by --toggle-collect) in the run less those in the run without the
# strokes.  Timed, the pair's time of a round is shared out by perf's
# samples of CPU time (cpu-clock, every 100 us, with their call stacks)
# that fall in each handler, the same difference of the two runs (the
# samples tell the shares; the pair's time, measured as above, the whole).
# Without perf the two rows are left out.
set -euo pipefail
build=${1:?usage: route_keys.sh BUILD [ROUNDS] [STROKES]}
rounds=${2:-5}
strokes=${3:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/qordaapp" --root "$work/root" --virtual --until 1 >/dev/null 2>&1 || true
"$build/qorda-demo-db" --nodes 100000 --measurements 1000000 "$work/grouped.db" >/dev/null
"$build/qorda-demo-db" --nodes 100000 --measurements 1010003 --point-measurements 10003 --round "$work/round.db" \
  >/dev/null

# A key stroke at t: a release (which ends a key lock), the press 50 ms
# later and its release.
stroke() { awk -v t="$1" -v k="$2" 'BEGIN {printf "%.2f %s_UP\n%.2f %s\n%.2f %s_UP\n", t, k, t + 0.05, k, t + 0.1, k}'; }

# The way to each pair's screen: logon, freeze, then for the tree pairs
# Save, Down twice and Right (Load test), Down and Right (Wide machine),
# Down and Right (Position 0001), Down (its first point).
to_tree() {
  stroke 3.0 ENTER
  stroke 6.0 MEASURE
  stroke 7.0 SAVE
  stroke 9.0 DOWN
  stroke 9.2 DOWN
  stroke 9.4 RIGHT
}
way_save() {
  stroke 3.0 ENTER
  stroke 6.0 MEASURE
}
way_level() {
  to_tree
  stroke 10.0 DOWN
}
way_points() {
  way_level
  stroke 10.2 RIGHT
  stroke 11.0 DOWN
}
way_list() {
  way_points
  stroke 11.2 RIGHT
  stroke 12.0 DOWN
}
pairs=(save level points list)
declare -A first=([save]=SAVE [level]=RIGHT [points]=RIGHT [list]=RIGHT)
declare -A second=([save]="" [level]=LEFT [points]=LEFT [list]=F1)
declare -A times=([save]=1 [level]=$strokes [points]=$strokes [list]=$strokes)
declare -A repeats=([save]=$((3 * rounds)) [level]=$rounds [points]=$rounds [list]=$rounds)
[ -n "${QORDA_ROUTE_KEYS_CALLGRIND:-}" ] && repeats[save]=$rounds
declare -A names=([save]="Save, tree opened" [level]="Right, 1,999 positions, Left"
  [points]="Right, a position's points, Left" [list]="Right, list of 10,003, F1")
start=14
end=$(awk -v s="$start" -v n="$strokes" 'BEGIN {print s + n + 2}')
for p in "${pairs[@]}"; do
  for kind in with without; do
    {
      echo "signal 1 dbuv 36.0 39000"
      "way_$p"
      # Without: the same lines, due after the run's end.
      off=$start
      [ "$kind" = without ] && off=$((end + 10))
      for ((i = 0; i < ${times[$p]}; ++i)); do
        stroke "$(awk -v o="$off" -v i="$i" 'BEGIN {print o + i}')" "${first[$p]}"
        [ -z "${second[$p]}" ] || stroke "$(awk -v o="$off" -v i="$i" 'BEGIN {print o + i + 0.5}')" "${second[$p]}"
      done
    } >"$work/$p-$kind"
  done
done

# QORDA_ROUTE_KEYS_SCRIPTS=DIR keeps the scenarios there.
[ -n "${QORDA_ROUTE_KEYS_SCRIPTS:-}" ] && cp "$work"/*-with "$work"/*-without "$QORDA_ROUTE_KEYS_SCRIPTS"

# CPU seconds (user + system) of one run of the program under TZ ($1).
cpu_of() {
  python3 - "$@" <<'PY'
import os, resource, subprocess, sys
env = dict(os.environ)
if sys.argv[1] == "unset":
    env.pop("TZ", None)
else:
    env["TZ"] = sys.argv[1]
subprocess.run(sys.argv[2:], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
u = resource.getrusage(resource.RUSAGE_CHILDREN)
print(f"{u.ru_utime + u.ru_stime:.6f}")
PY
}
# The instructions of the key records' serving in one run under TZ ($1).
instructions_of() {
  local tz=$1 out
  shift
  out=$(mktemp -p "$work")
  if [ "$tz" = unset ]; then
    env -u TZ valgrind --tool=callgrind --callgrind-out-file="$out" '--toggle-collect=*serve_key*' "$@" \
      >/dev/null 2>&1 || true
  else
    TZ=$tz valgrind --tool=callgrind --callgrind-out-file="$out" '--toggle-collect=*serve_key*' "$@" \
      >/dev/null 2>&1 || true
  fi
  awk '/^(summary|totals):/ {print $2; exit}' "$out"
  rm -f "$out"
}
measure_of=cpu_of
unit="ms"
scale=1000
if [ -n "${QORDA_ROUTE_KEYS_CALLGRIND:-}" ]; then
  measure_of=instructions_of
  unit="instructions"
  scale=1
fi
# The level's strokes alone: the instructions in each handler (a pair of
# numbers, Right then Left) in one run under TZ ($1), or the samples of
# CPU time perf takes in each.
handlers_of() {
  local tz=$1 out r l
  shift
  out=$(mktemp -p "$work")
  if [ -n "${QORDA_ROUTE_KEYS_CALLGRIND:-}" ]; then
    r=$(instructions_in "$tz" 'NodeTree_HandleBtnRight*' "$@")
    l=$(instructions_in "$tz" 'NodeTree_HandleBtnLeft*' "$@")
  else
    if [ "$tz" = unset ]; then
      env -u TZ perf record -q -e cpu-clock -c 100000 --call-graph dwarf,8192 -o "$out" "$@" >/dev/null 2>&1 || true
    else
      TZ=$tz perf record -q -e cpu-clock -c 100000 --call-graph dwarf,8192 -o "$out" "$@" >/dev/null 2>&1 || true
    fi
    read -r r l < <(perf script -i "$out" 2>/dev/null |
      awk -v RS= '/NodeTree_HandleBtnRight/ {r++} /NodeTree_HandleBtnLeft/ {l++} END {print r + 0, l + 0}')
  fi
  rm -f "$out"
  echo "$r $l"
}
instructions_in() {
  local tz=$1 fn=$2 out
  shift 2
  out=$(mktemp -p "$work")
  if [ "$tz" = unset ]; then
    env -u TZ valgrind --tool=callgrind --callgrind-out-file="$out" "--toggle-collect=$fn" "$@" >/dev/null 2>&1 || true
  else
    TZ=$tz valgrind --tool=callgrind --callgrind-out-file="$out" "--toggle-collect=$fn" "$@" >/dev/null 2>&1 || true
  fi
  awk '/^(summary|totals):/ {print $2; exit}' "$out"
  rm -f "$out"
}
alone=1
[ -n "${QORDA_ROUTE_KEYS_CALLGRIND:-}" ] || command -v perf >/dev/null || alone=0

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }

zones=(unset UTC Europe/Amsterdam)
for db in grouped round; do
  cp "$work/$db.db" "$work/root/home/dodezazo_qorda_mk2.db"
  # A first run: what the program adds to the file once is there before
  # the runs measured.
  "$build/qordaapp" --root "$work/root" --virtual --until 2 >/dev/null 2>&1 || true
  echo "database: $db ($(sqlite3 "$work/$db.db" 'select count(*) from tbl_tran_measur_ultrabasic;') rows)"
  declare -A list_ms=()
  for tz in "${zones[@]}"; do
    for p in "${pairs[@]}"; do
      diffs=()
      rights=()
      lefts=()
      for ((r = 0; r < ${repeats[$p]}; ++r)); do
        a=$($measure_of "$tz" "$build/qordaapp" --root "$work/root" --virtual --scenario "$work/$p-with" --until "$end")
        b=$($measure_of "$tz" "$build/qordaapp" --root "$work/root" --virtual --scenario "$work/$p-without" --until "$end")
        d=$(awk -v a="$a" -v b="$b" -v n="${times[$p]}" -v k="$scale" 'BEGIN {printf "%.2f\n", (a - b) * k / n}')
        diffs+=("$d")
        if [ "$p" = level ] && [ "$alone" = 1 ]; then
          read -r ra la < <(handlers_of "$tz" "$build/qordaapp" --root "$work/root" --virtual --scenario "$work/$p-with" \
            --until "$end")
          read -r rb lb < <(handlers_of "$tz" "$build/qordaapp" --root "$work/root" --virtual --scenario "$work/$p-without" \
            --until "$end")
          if [ -n "${QORDA_ROUTE_KEYS_CALLGRIND:-}" ]; then
            rights+=("$(awk -v a="$ra" -v b="$rb" -v n="${times[$p]}" 'BEGIN {printf "%.2f\n", (a - b) / n}')")
            lefts+=("$(awk -v a="$la" -v b="$lb" -v n="${times[$p]}" 'BEGIN {printf "%.2f\n", (a - b) / n}')")
          else
            rights+=("$(awk -v r="$((ra - rb))" -v l="$((la - lb))" -v d="$d" 'BEGIN {printf "%.2f\n", (r + l > 0 ? d * r / (r + l) : 0)}')")
            lefts+=("$(awk -v r="$((ra - rb))" -v l="$((la - lb))" -v d="$d" 'BEGIN {printf "%.2f\n", (r + l > 0 ? d * l / (r + l) : 0)}')")
          fi
        fi
      done
      ms=$(median "${diffs[@]}")
      [ "$p" = list ] && list_ms[$tz]=$ms
      printf '  TZ %-16s %-34s %12.2f %s\n' "$tz" "${names[$p]}" "$ms" "$unit"
      if [ "${#rights[@]}" -gt 0 ]; then
        printf '  TZ %-16s %-34s %12.2f %s\n' "$tz" "Right alone, 1,999 positions" "$(median "${rights[@]}")" "$unit"
        printf '  TZ %-16s %-34s %12.2f %s\n' "$tz" "Left alone, back from them" "$(median "${lefts[@]}")" "$unit"
      fi
    done
  done
  for tz in unset Europe/Amsterdam; do
    awk -v a="${list_ms[$tz]}" -v b="${list_ms[UTC]}" -v z="$tz" \
      'BEGIN {printf "  list, TZ %s / TZ=UTC  %.2f\n", z, (b > 0 ? a / b : 0)}'
  done
  unset list_ms
done
