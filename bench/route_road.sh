#!/usr/bin/env bash
# The large-database road of the scale test (save a measurement, walk the
# tree to a machine of 1,999 positions, open the list of a point holding
# 10,003 measurements, delete its first entry) as a headless run, with TZ
# unset (how the README starts the instrument) and with TZ=UTC, in turns;
# prints the median CPU seconds of each and their ratio.  Not a test.
#
#   bench/route_road.sh BUILD [ROUNDS]     (BUILD: a Release build folder)
set -euo pipefail
build=${1:?usage: route_road.sh BUILD [ROUNDS]}
rounds=${2:-9}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/qordaapp" --root "$work/root" --virtual --until 1 >/dev/null 2>&1 || true
"$build/qorda-demo-db" --nodes 10000 --measurements 100000 "$work/big.db" >/dev/null
cat >"$work/keys" <<'KEYS'
signal 1 dbuv 36.0 39000
3.0 ENTER
3.1 ENTER_UP
6.0 MEASURE
6.1 MEASURE_UP
7.0 SAVE
7.1 SAVE_UP
9.0 DOWN
9.1 DOWN_UP
9.2 DOWN
9.3 DOWN_UP
9.4 RIGHT
9.5 RIGHT_UP
10.0 DOWN
10.1 DOWN_UP
10.2 RIGHT
10.3 RIGHT_UP
11.0 DOWN
11.1 DOWN_UP
11.2 RIGHT
11.3 RIGHT_UP
12.0 DOWN
12.1 DOWN_UP
12.2 RIGHT
12.3 RIGHT_UP
13.0 F2
13.1 F2_UP
13.3 F2
13.4 F2_UP
14.0 F1_UP
14.2 F1
14.3 F1_UP
KEYS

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

unset_s=() utc_s=()
for ((i = 0; i < rounds; ++i)); do
  for tz in unset UTC; do
    cp "$work/big.db" "$work/root/home/dodezazo_qorda_mk2.db"
    s=$(cpu_of "$tz" "$build/qordaapp" --root "$work/root" --virtual --scenario "$work/keys" --until 20)
    if [ "$tz" = unset ]; then unset_s+=("$s"); else utc_s+=("$s"); fi
  done
done
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'; }
mu=$(median "${unset_s[@]}")
mc=$(median "${utc_s[@]}")
printf 'TZ unset  %8.3f s CPU (median of %d)\n' "$mu" "$rounds"
printf 'TZ=UTC    %8.3f s CPU (median of %d)\n' "$mc" "$rounds"
awk -v a="$mu" -v b="$mc" 'BEGIN {printf "ratio unset / UTC  %.2f\n", a / b}'
