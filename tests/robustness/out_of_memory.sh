#!/usr/bin/env bash
# Memory that runs out is one error in the tool's format with status 1,
# wherever it runs out (the arena, list cells, the containers of the
# indexes, the large stack of the compiler thread): a program too large
# for the address-space limits set here.
set -u
korval=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
{
  echo "node main(a: int) returns (b: int);"
  echo "var"
  for i in $(seq 1 40000); do echo "  x$i: int;"; done
  echo "let"
  echo "  x1 = a;"
  for i in $(seq 2 40000); do echo "  x$i = x$((i - 1)) + $i;"; done
  echo "  b = x40000;"
  echo "tel"
} >"$tmp/big.lus"
for limit in 20000 60000 150000 400000; do
  (ulimit -v $limit; "$korval" "$tmp/big.lus" main -l -o "$tmp/out.lus") >"$tmp/stdout" 2>"$tmp/stderr"
  status=$?
  if [ $status -ne 1 ] || ! grep -q "KorvalError 1 in MemAlloc:" "$tmp/stderr" ||
      [ "$(grep -c . "$tmp/stderr")" -ne 2 ]; then
    echo "limit $limit: status $status"; cat "$tmp/stderr"; exit 1
  fi
done
echo ok
