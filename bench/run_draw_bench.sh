#!/usr/bin/env bash
# Drawing benchmark: `korval F main -d` on programs of 10^3, 10^4 and 10^5
# gates, output to /dev/null. Two shapes:
#   roots  N locals x_k = (a and b) or c, none used: N trees of 2 gates
#   chain  x_k = x_(k-1) xor a: one tree N gates deep (the layout follows it)
# Prints the user CPU seconds of each run and the ratio to the previous size.
#
#   bench/run_draw_bench.sh BUILD_DIR [WORK_DIR]
set -uo pipefail
build=$(cd "$1" && pwd)
work=${2:-$(mktemp -d)}
mkdir -p "$work"

gen() {  # gen SHAPE N > FILE
  local shape=$1 n=$2
  awk -v shape="$shape" -v n="$n" 'BEGIN {
    print "node main(a, b, c: bool) returns (y: bool);"
    printf "var "
    for (k = 1; k <= n; k++) printf "x%d%s", k, (k < n ? ", " : ": bool;\n")
    print "let"
    if (shape == "roots") {
      for (k = 1; k <= n; k++) printf "  x%d = (a and b) or c;\n", k
      print "  y = a;"
    } else {
      print "  x1 = a xor b;"
      for (k = 2; k <= n; k++) printf "  x%d = x%d xor a;\n", k, k - 1
      printf "  y = x%d;\n", n
    }
    print "tel"
  }'
}

printf "%-6s %7s %8s %6s\n" shape gates seconds ratio
for shape in roots chain; do
  prev=""
  for n in 1000 10000 100000; do
    f=$work/${shape}_$n.lus
    gen "$shape" "$n" > "$f"
    gates=$n
    [ "$shape" = roots ] && gates=$((2 * n))
    if /usr/bin/time -f "%U" -o "$work/time" "$build/src/korval" "$f" main -d -o /dev/null \
        >/dev/null 2>"$work/err"; then
      t=$(tail -n 1 "$work/time")
    else
      t="rc=$?"
    fi
    ratio="-"
    if [[ -n $prev && $prev =~ ^[0-9.]+$ && $t =~ ^[0-9.]+$ ]]; then
      ratio=$(awk -v a="$prev" -v b="$t" 'BEGIN { printf "%.1f", b / (a > 0.01 ? a : 0.01) }')
    fi
    printf "%-6s %7s %8s %6s\n" "$shape" "$gates" "$t" "$ratio"
    prev=$t
  done
done
