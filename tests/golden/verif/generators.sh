#!/usr/bin/env bash
# The checks of -v run before every generator of code or netlists, and
# before the hardware encodings, with or without -e and whether -v is
# given or not: a program with a combinational loop, a variable defined
# twice, a type error or a clock error stops with its error, status 1, and
# leaves an existing -o file as it was. So does -v alone.
#
#   generators.sh KORVAL
set -u
korval=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
cat >p.lus <<'LUS'
node loop(a: bool) returns (x: bool);
var y: bool;
let
  x = a and y;
  y = not x;
tel
node twice(a: bool) returns (x: bool);
let
  x = a;
  x = not a;
tel
node types(a, b: bool) returns (x: bool);
let
  x = a + b;
tel
node clocks(a, c: bool) returns (x: bool);
let
  x = a when c;
tel
LUS
# Each faulty node with the error that stops it.
programs=("loop 636 Net::DeadlockNotify" "twice 875 Var::DefinedOnce" "types 797 Op::TypeChecking"
          "clocks 997 Wire::NewClock")
options=("-s" "-c" "-b" "-m" "-0" "-9" "-1 chip clk" "-p -b" "-h -m" "-p -l" "-v" "-v -l")
status=0
count=0
for p in "${programs[@]}"; do
  read -r node code where <<<"$p"
  for expand in "" "-e"; do
    for opts in "${options[@]}"; do
      echo "previous contents" >out.txt
      # shellcheck disable=SC2086
      "$korval" p.lus "$node" $expand $opts -o out.txt >stdout 2>stderr
      rc=$?
      what="$node $expand $opts"
      if [ $rc -ne 1 ] || ! grep -q "^KorvalError $code in $where:" stderr; then
        echo "FAIL: $what: status $rc, expected error $code in $where:"
        cat stderr
        status=1
      fi
      [ "$(cat out.txt)" = "previous contents" ] || { echo "FAIL: $what: out.txt changed"; status=1; }
      [ "$(cat stdout)" = "--Korval Version 2.4" ] || { echo "FAIL: $what: wrote on standard output"; status=1; }
      leftover=$(ls -A | grep -v -x -e p.lus -e out.txt -e stdout -e stderr)
      [ -z "$leftover" ] || { echo "FAIL: $what: left $leftover"; rm -f $leftover; status=1; }
      count=$((count + 1))
    done
  done
done
[ $status -eq 0 ] && echo "ok: $count refused runs"
exit $status
