#!/usr/bin/env bash
# The generated simulator's protocol: words of each type, bad words (status
# 2, message naming the input and the cycle, earlier cycles kept), end of
# input inside a cycle, options, and the prompts of the interactive mode.
#   protocol.sh KORVAL
set -u
korval=$1
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 2
"$korval" "$here/protocol.lus" main -s -o sim.c >/dev/null || exit 1
gcc -std=c99 -Wall -Werror sim.c -o sim || exit 1
fail=0
check() {  # check LABEL INPUT EXPECTED-STDOUT EXPECTED-STATUS [STDERR-PATTERN]
  local out status
  out=$(printf '%b' "$2" | ./sim 2>err)
  status=$?
  if [ "$out" != "$(printf '%b' "$3")" ] || [ $status -ne "$4" ]; then
    echo "--- $1: got status $status and:"; echo "$out"; cat err; fail=1
  fi
  if [ $# -ge 5 ] && ! grep -q -- "$5" err; then
    echo "--- $1: standard error lacks '$5':"; cat err; fail=1
  fi
  if [ $# -lt 5 ] && [ -s err ]; then echo "--- $1: unexpected standard error:"; cat err; fail=1; fi
}
check "words of each type" 'TRUE 5 0.1\nF -7 1e-3\n  t\t+3 -0\n' \
  '1 5 0.1\n0 -7 0.001\n1 3 -0' 0
check "bool words" '1 0 0 0 0 0 true 0 0 False 0 0 T 0 0 f 0 0\n' '1 0 0\n0 0 0\n1 0 0\n0 0 0\n1 0 0\n0 0 0' 0
check "bad int" 't 5 1\nf x 1\n' '1 5 1' 2 'input n at cycle 2'
check "int out of range" 't 99999999999 1\n' '' 2 'input n at cycle 1'
check "int with trailing text" 't 5x 1\n' '' 2 'input n at cycle 1'
check "bad bool" 'yes 5 1\n' '' 2 'input b at cycle 1'
check "bad real" 't 5 1.5.2\n' '' 2 'input r at cycle 1'
check "end of input inside a cycle" 't 5 1\nf 6\n' '1 5 1' 0
check "empty input" '' '' 0
./sim -h >help 2>&1 || { echo "--- -h: status $?"; fail=1; }
grep -q -- '-h' help && grep -q 'b (bool)' help && grep -q 'r2' help \
  || { echo "--- -h does not list the options and names:"; cat help; fail=1; }
./sim -bogus </dev/null >/dev/null 2>&1
[ $? -eq 2 ] || { echo "--- an unknown option does not end with status 2"; fail=1; }
# Interactive: standard input is a terminal (through script(1)).
if command -v script >/dev/null 2>&1; then
  printf 't\n4\n2.5\n' >typed
  script -qec "./sim" /dev/null <typed >screen 2>&1
  for want in 'b ? ' 'n ? ' 'r ? ' 'b2 = 1' 'n2 = 4' 'r2 = 2.5'; do
    grep -qF -- "$want" screen || { echo "--- interactive: no '$want' in:"; cat screen; fail=1; }
  done
fi
exit $fail
