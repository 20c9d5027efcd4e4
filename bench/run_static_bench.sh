#!/usr/bin/env bash
# Static-recursion benchmark: user CPU time and peak memory of
# `korval F main -e -l` on a node that calls itself on a smaller static
# value (gen_static_bench.py), for n up to 1000, and the time per operator
# of the flat result (every operator is printed in parentheses, so the
# flat result's size is its number of "(").
#
#   bench/run_static_bench.sh BUILD_DIR [N...]
set -eu
build=$1
shift
sizes=${*:-10 100 250 500 1000}
here=$(cd "$(dirname "$0")" && pwd)
korval=$(cd "$build" && pwd)/src/korval
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '%-6s %6s %8s %9s %9s %12s\n' shape n user_s peak_MB operators us_per_op
for shape in delay sum; do
  for n in $sizes; do
    python3 "$here/gen_static_bench.py" "$shape" "$n" >"$tmp/p.lus"
    /usr/bin/time -f '%U %M' -o "$tmp/t" "$korval" "$tmp/p.lus" main -e -l >"$tmp/out"
    ops=$(sed -n '/^let$/,$p' "$tmp/out" | tr -cd '(' | wc -c)
    read -r user mem <"$tmp/t"
    awk -v s="$shape" -v n="$n" -v u="$user" -v m="$mem" -v o="$ops" \
      'BEGIN { printf "%-6s %6d %8.2f %9.0f %9d %12.2f\n", s, n, u, m / 1024, o, (o ? u * 1e6 / o : 0) }'
  done
done
