#!/usr/bin/env bash
# Reading drawings back (-g):
#  1. round trip: each program of roundtrip/ is drawn (-d -K, and -e -d -K
#     when expansion is available), read back (-g); korval accepts the text
#     read back, its equations (-l) are those of the original (-l, -e -l),
#     and its C simulator (-e -s) writes the same outputs as the original's
#     on the same random inputs (tests/c/csim_compare.py);
#  2. the hand-made drawing of y = a and b reads back as a program korval
#     accepts;
#  3. robustness: -g on the drawing of every test program, on truncated
#     copies of them and on garbage ends with status 0 or 1, never with a
#     signal or a sanitizer report.
#
#   graphic.sh KORVAL SOURCE_DIR [K/N]
#
# In the sanitized build (KORVAL_ONLY=1) the simulators of the round trips
# are not compiled: the plain build compiles the same C.
#
# With K/N only the items (round trips, programs drawn, drawings and
# garbage read) whose index is K modulo N are checked.
set -u
korval=$1
src=$2
# shellcheck source=../lib/shard.sh
. "$(dirname "$0")/../lib/shard.sh" "${3:-0/1}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Sanitizer reports must not pass for an ordinary error's status 1.
export ASAN_OPTIONS=${ASAN_OPTIONS:-}:exitcode=86
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-}:exitcode=86:halt_on_error=1
fail=0

equations() { sed -n '/^let$/,/^tel$/p' "$1"; }

# 1. Round trip.
simulated=0
for lus in "$src"/tests/draw/roundtrip/*.lus; do
  in_shard || continue
  name=$(basename "$lus" .lus)
  if ! "$korval" "$lus" main -d -K -o "$work/$name.ps" >/dev/null 2>"$work/err" \
     || ! "$korval" -g "$work/$name.ps" 2>"$work/err" | tail -n +2 >"$work/$name.back.lus" \
     || ! "$korval" "$lus" main -l >"$work/orig.l" 2>>"$work/err" \
     || ! "$korval" "$work/$name.back.lus" main -l >"$work/back.l" 2>>"$work/err"; then
    echo "FAIL: round trip of $name"; cat "$work/err" "$work/$name.back.lus"; fail=1; continue
  fi
  # Locals print with a number that depends on the order of the nodes.
  if ! diff <(equations "$work/orig.l" | sed -E 's/V[0-9]+_//g') \
            <(equations "$work/back.l" | sed -E 's/V[0-9]+_//g') >"$work/diff"; then
    echo "FAIL: round trip of $name changes the equations"; cat "$work/diff"; fail=1
  fi
  # The program read back computes what the original computes.
  if [ "${KORVAL_ONLY:-0}" != 1 ] && ! python3 "$src/tests/c/csim_compare.py" "$korval" "$lus" main "$work/$name.back.lus" main \
       >"$work/cmp" 2>&1; then
    echo "FAIL: round trip of $name: the C simulators differ"; cat "$work/cmp"; fail=1
  fi
  simulated=$((simulated + 1))
done

# 1b. The same after expansion (when available): inlined locals keep their
# global names through the drawing.
for lus in "$src"/tests/draw/roundtrip/*.lus; do
  in_shard || continue
  name=$(basename "$lus" .lus)
  "$korval" "$lus" main -e -l >"$work/orig.l" 2>/dev/null || continue
  if ! "$korval" "$lus" main -e -d -K -o "$work/$name.e.ps" >/dev/null 2>"$work/err" \
     || ! "$korval" -g "$work/$name.e.ps" 2>"$work/err" | tail -n +2 >"$work/$name.eback.lus" \
     || ! "$korval" "$work/$name.eback.lus" main -l >"$work/back.l" 2>>"$work/err"; then
    echo "FAIL: expanded round trip of $name"; cat "$work/err" "$work/$name.eback.lus"; fail=1; continue
  fi
  # The program read back declares the locals under their global names,
  # which its own printing prefixes once more (V7_t becomes V3_V7_t).
  # Longer names wrap lines elsewhere: the texts are compared without blanks.
  if ! diff <(equations "$work/orig.l" | tr -d ' \n'; echo) \
            <(equations "$work/back.l" | sed -E 's/V[0-9]+_(V[0-9]+_)/\1/g' | tr -d ' \n'; echo) \
            >"$work/diff"; then
    echo "FAIL: expanded round trip of $name changes the equations"; cat "$work/diff"; fail=1
  fi
  if [ "${KORVAL_ONLY:-0}" != 1 ] && ! python3 "$src/tests/c/csim_compare.py" "$korval" "$lus" main "$work/$name.eback.lus" main \
       >"$work/cmp" 2>&1; then
    echo "FAIL: expanded round trip of $name: the C simulators differ"; cat "$work/cmp"; fail=1
  fi
  simulated=$((simulated + 1))
done
echo "$simulated round trips simulated in C alike"

# 2. The hand-made drawing.
if [ "$shard_k" -eq 0 ]; then
  "$korval" -g "$src/tests/golden/graphic/and.ps" | tail -n +2 >"$work/fixture.lus"
  if ! "$korval" "$work/fixture.lus" main -l >/dev/null 2>"$work/err"; then
    echo "FAIL: the text read from the hand-made drawing is refused"; cat "$work/err"; fail=1
  fi
fi

# 3. Robustness.
runs=0
survive() {  # survive FILE
  "$korval" -g "$1" >/dev/null 2>"$work/err"
  local rc=$?
  runs=$((runs + 1))
  if [ $rc -gt 1 ] || grep -q "Sanitizer\|runtime error" "$work/err"; then
    echo "FAIL: korval -g on $2 ended with status $rc"; head -20 "$work/err"; fail=1
    cp "$1" "$work/../korval-graphic-failure.ps" 2>/dev/null
  fi
}
drawings=()
for lus in "$src"/tests/draw/roundtrip/*.lus "$src"/examples/*.lus; do
  node=main
  [[ $lus == */examples/* ]] && node=$(basename "$lus" .lus)
  in_shard || continue
  ps=$work/d$((${#drawings[@]})).ps
  "$korval" "$lus" "$node" -d -o "$ps" >/dev/null 2>&1 && drawings+=("$ps")
done
while IFS= read -r lus; do
  node=$(head -n 1 "$lus" | sed -n 's/^-- RUN: korval %s \([A-Za-z_][A-Za-z0-9_]*\).*/\1/p')
  [ -n "$node" ] || continue
  in_shard || continue
  ps=$work/d$((${#drawings[@]})).ps
  "$korval" "$lus" "$node" -d -o "$ps" >/dev/null 2>&1 && drawings+=("$ps")
done < <(find "$src/tests/golden" -name '*.lus' | sort)
for ps in "$src"/tests/golden/graphic/*.ps; do
  in_shard && drawings+=("$ps")
done
for ps in "${drawings[@]}"; do
  survive "$ps" "$ps"
  size=$(wc -c <"$ps")
  for cut in 7 333 2500 6000 15000; do
    [ "$cut" -lt "$size" ] || continue
    head -c $((size - size * cut / 16000)) "$ps" >"$work/cut.ps"
    survive "$work/cut.ps" "$ps cut to $((size - size * cut / 16000)) bytes"
  done
done
python3 - "$work" <<'PY'
import random, sys
work = sys.argv[1]
rng = random.Random(20261215)
words = [b"Begin", b"%I", b"Rect", b"Line", b"MLine", b"BSpl", b"Poly", b"Text", b"Circ", b"Elli",
         b"CBSpl", b"%I b", b"%I t", b"[", b"]", b"(", b")", b"\\", b"concat", b"End", b"-",
         b"/Courier", b"- Bold", b"13107", b"65535", b"u", b"\n", b" ", b"node", b"and", b"if",
         b"999999999999", b"-2147483648", b"1e308", b"nan", b"0.5", b"3"]
for i in range(60):
    if i % 3 == 0:
        data = bytes(rng.randrange(256) for _ in range(rng.randrange(1, 4000)))
    else:
        parts = [b"%I Idraw 10\nBegin %I Pict\n"]
        for _ in range(rng.randrange(10, 600)):
            w = rng.choice(words)
            if rng.random() < 0.4:
                w = str(rng.randrange(-3000, 3000)).encode()
            parts.append(w + b" ")
        data = b"".join(parts)
    open(f"{work}/garbage{i}.ps", "wb").write(data)
PY
for g in "$work"/garbage*.ps; do in_shard && survive "$g" "garbage $(basename "$g")"; done
echo "$runs drawings read"
exit $fail
