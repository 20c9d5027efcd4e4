#!/usr/bin/env bash
# Expansion benchmark: user CPU time of `korval F main -e -l` and the time
# per equation of the flat result, for main nodes of many calls and for
# chains of nodes each calling the next twice.
#
#   bench/run_expand_bench.sh BUILD_DIR
set -eu
build=$1
here=$(cd "$(dirname "$0")" && pwd)
korval=$(cd "$build" && pwd)/src/korval
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
printf '%-9s %7s %9s %9s %14s\n' shape size user_s equations us_per_equation
run() {
  python3 "$here/gen_expand_bench.py" "$1" "$2" >"$tmp/p.lus"
  /usr/bin/time -f %U -o "$tmp/t" "$korval" "$tmp/p.lus" main -e -l >"$tmp/out"
  local eqs
  eqs=$(grep -c ' = ' "$tmp/out" || true)
  awk -v s="$1" -v n="$2" -v u="$(cat "$tmp/t")" -v e="$eqs" \
    'BEGIN { printf "%-9s %7d %9.2f %9d %14.2f\n", s, n, u, e, (e ? u * 1e6 / e : 0) }'
}
for n in 1000 10000 40000; do run calls $n; done
for l in 8 10 12; do run doubling $l; done
