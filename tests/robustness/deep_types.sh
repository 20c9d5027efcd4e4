#!/usr/bin/env bash
# Types nested 10^5 deep and 10^4 chained type names are built in linear
# time (the removal of type names once walked the whole type again for
# every type of it: minutes instead of a fraction of a second).
set -u
korval=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
{
  printf 'type T = int'
  for _ in $(seq 1 1000); do printf '^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1^1'; done
  printf ';\nnode main(x: T) returns (y: int);\nlet\n  y = 0;\ntel\n'
} >"$tmp/deep.lus"
{
  echo "type A0 = int ^ 2;"
  for i in $(seq 1 9999); do echo "type A$i = A$((i - 1));"; done
  printf 'node main(x: A9999) returns (y: int);\nlet\n  y = x[1];\ntel\n'
} >"$tmp/chain.lus"
for f in deep chain; do
  if ! timeout 60 "$korval" "$tmp/$f.lus" main -l -o "$tmp/$f.out" >/dev/null 2>"$tmp/err"; then
    echo "FAIL: $f"; cat "$tmp/err"; exit 1
  fi
done
grep -q "x: A9999\|x: int^2" "$tmp/chain.out" || { echo "FAIL: chain output"; cat "$tmp/chain.out"; exit 1; }
echo ok
