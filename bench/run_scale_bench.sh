#!/usr/bin/env bash
# Whole-pipeline scaling benchmark: writes every shape of gen_scale_bench.py
# at two sizes ten times apart and times `korval FILE main` (construction
# only) and the -l, -E, -t and -y outputs, all sent to /dev/null. Prints
# the user CPU time of each run at both sizes and their ratio; a ratio above
# 12, a failed run or a run over 3 s at the larger size is flagged with "!".
#
#   bench/run_scale_bench.sh BUILD_DIR [WORK_DIR [N1 N2 [SHAPE...]]]
#
# Runs stop after 120 s (shown as "t/o").
set -uo pipefail
build=$(cd "$1" && pwd)
work=${2:-$(mktemp -d)}
n1=${3:-10000}
n2=${4:-100000}
shift $(($# < 4 ? $# : 4))
here=$(cd "$(dirname "$0")" && pwd)
python3 "$here/gen_scale_bench.py" "$work" "$n1" "$n2"
shapes=${*:-calls locals chain suml sumr tuples wide decls deep elems pragmas nested places}

# One run: prints the user CPU time in seconds, or "t/o" / "rc=N".
run() {
  local f=$1 opt=$2
  # A shape with a placement file is always read with it.
  [ -f "${f%.lus}.plc" ] && opt="-j ${f%.lus}.plc $opt"
  if /usr/bin/time -f "%U" -o "$work/time" timeout 120 \
      "$build/src/korval" "$f" main $opt >/dev/null 2>"$work/err"; then
    tail -n 1 "$work/time"
  else
    local rc=$?
    if [ $rc = 124 ]; then echo "t/o"; else echo "rc=$rc"; fi
  fi
}

printf "%-8s %-6s %8s %8s %7s\n" shape option "$n1" "$n2" ratio
for s in $shapes; do
  for opt in "" -l -E -t -y; do
    a=$(run "$work/${s}_$n1.lus" "$opt")
    b=$(run "$work/${s}_$n2.lus" "$opt")
    flag=""
    if [[ $a =~ ^[0-9.]+$ && $b =~ ^[0-9.]+$ ]]; then
      ratio=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.1f", b / (a > 0.01 ? a : 0.01) }')
      awk -v r="$ratio" -v a="$a" -v b="$b" 'BEGIN { exit !((r > 12 && a >= 0.05) || b > 3) }' && flag="!"
    else
      ratio="-"; flag="!"
    fi
    printf "%-8s %-6s %8s %8s %7s %s\n" "$s" "${opt:-build}" "$a" "$b" "$ratio" "$flag"
  done
done
