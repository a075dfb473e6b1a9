#!/usr/bin/env bash
# What a test leaves behind that the reset before the next test does not put
# back: runs the in-process tests (in a shuffled order with a seed given, else
# in their own order) with QORDA_STATE_DIFF set and names each changed byte
# range by the variable that holds it, with the test that left it changed
# and the object file that defines it (from the link map the build writes,
# BUILD/qorda_tests.map).
#
#   tests/state_diff.sh BUILD [SEED]          lists every variable
#   tests/state_diff.sh --check BUILD [SEED]  lists the variables of the
#       program's own modules (the objects of libqorda_system and board_sim)
#       that tests/state_diff_allowed.txt does not allow, and fails if any
set -euo pipefail
cd "$(dirname "$0")/.."
check=0
if [ "${1:-}" = "--check" ]; then
    check=1
    shift
fi
build=${1:?usage: tests/state_diff.sh [--check] BUILD [SEED]}
seed=${2:-}
whole_program=$(grep -ho '^\(TEST\|TEST_F\|TEST_P\)([A-Za-z_0-9]*' tests/scenario/*.cpp | sed 's/.*(//' | sort -u |
    sed 's/$/.*/' | tr '\n' ':')
filter="-${whole_program}*/ScreenTour.*:ScreenTour.*"
args=(--gtest_filter="$filter" --gtest_brief=1)
[ -n "$seed" ] && args+=(--gtest_shuffle --gtest_random_seed="$seed")
out=$(mktemp)
syms=$(mktemp)
trap 'rm -f "$out" "$syms"' EXIT
QORDA_STATE_DIFF=1 "$build/qorda_tests" "${args[@]}" 2>&1 | grep '^STATEDIFF' >"$out" || true
nm -C -S --defined-only "$build/qorda_tests" | awk 'NF >= 4 && $3 ~ /^[bBdD]$/' >"$syms"
python3 - "$out" "$syms" "$build/qorda_tests.map" tests/state_diff_allowed.txt "$check" <<'EOF'
import bisect, re, sys
diff_path, syms_path, map_path, allowed_path, check = sys.argv[1:6]
check = check == "1"

syms = []
for line in open(syms_path):
    parts = line.rstrip("\n").split(" ", 3)
    syms.append((int(parts[0], 16), int(parts[1], 16), parts[3]))
syms.sort()
sym_starts = [s[0] for s in syms]

# The link map: each input section of writable data with its address, its
# size and the object file it came from.
sections = []
pending = None
for line in open(map_path):
    line = line.rstrip("\n")
    m = re.match(r"^ (\.\S+|COMMON)(?:\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*))?$", line)
    if m and m.group(2) is None:
        pending = m.group(1)
        continue
    if m:
        name, addr, size, obj = m.groups()
    else:
        m = re.match(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line)
        if not (pending and m):
            pending = None
            continue
        name = pending
        addr, size, obj = m.groups()
    pending = None
    addr, size = int(addr, 16), int(size, 16)
    if addr and size and re.match(r"\.(data|bss|tdata|tbss)|COMMON", name):
        sections.append((addr, size, obj))
sections.sort()
sec_starts = [s[0] for s in sections]

def lookup(starts, table, a):
    i = bisect.bisect_right(starts, a) - 1
    if i >= 0 and a < table[i][0] + max(table[i][1], 1):
        return table[i]
    return None

def module_object(obj):
    # "libqorda_system.a(sensorus.cpp.o)" and the like: the program's own
    # modules and the simulated board; anything else (the tests, gtest, the
    # design compiler built into the tests) is not checked.
    m = re.match(r"^(?:.*/)?lib(qorda_system|board_sim)\.a\((.*)\)$", obj)
    return f"{m.group(1)}:{m.group(2)}" if m else None

allowed = set()
for line in open(allowed_path):
    line = line.split("#", 1)[0].strip()
    if line:
        allowed.add(line)

seen = {}
for line in open(diff_path):
    _, test, off, length = line.split()
    a = int(off, 16)
    sym = lookup(sym_starts, syms, a)
    sec = lookup(sec_starts, sections, a)
    name = sym[2] if sym else "?"
    obj = sec[2] if sec else "?"
    seen.setdefault((name, obj), test)

failed = False
for (name, obj), test in sorted(seen.items()):
    module = module_object(obj)
    if check:
        if module is None or f"{module} {name}" in allowed:
            continue
        failed = True
        print(f"{module} {name}\tleft by {test}")
    else:
        print(f"{name}\tleft by {test}\t{module or obj}")
if check and failed:
    print("state_diff: the reset before each test leaves the variables above as the test before left them")
    sys.exit(1)
EOF
