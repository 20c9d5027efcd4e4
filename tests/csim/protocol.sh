#!/usr/bin/env bash
# The generated simulator's protocol: one line per cycle holding the words
# of the inputs present in it; words of each type, bad words and lines with
# too few or too many words (status 2, a message naming the input or the
# line, earlier cycles kept), a node without inputs (one cycle per line),
# clocked inputs, options, and the prompts of the interactive mode.
#   protocol.sh KORVAL
set -u
korval=$1
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 2
"$korval" "$here/protocol.lus" main -s -o sim.c >/dev/null || exit 1
gcc -std=c99 -Wall -Werror sim.c -o sim || exit 1
# A node without inputs, and a node with an input on a clock.
cat >noinput.lus <<'EOF'
node main() returns (n: int);
let
  n = 0 -> pre n + 1;
tel
EOF
cat >clocked.lus <<'EOF'
node main(c: bool; x: int when c) returns (y: int when c);
let
  y = x;
tel
EOF
for p in noinput clocked; do
  "$korval" $p.lus main -e -s -o $p.c >/dev/null || exit 1
  gcc -std=c99 -Wall -Werror $p.c -o $p || exit 1
done
fail=0
sim=./sim
check() {  # check LABEL INPUT EXPECTED-STDOUT EXPECTED-STATUS [STDERR-PATTERN]
  local out status
  out=$(printf '%b' "$2" | $sim 2>err)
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
check "bool words" '1 0 0\n0 0 0\ntrue 0 0\nFalse 0 0\nT 0 0\nf 0 0\n' '1 0 0\n0 0 0\n1 0 0\n0 0 0\n1 0 0\n0 0 0' 0
check "bad int" 't 5 1\nf x 1\n' '1 5 1' 2 'input n at cycle 2'
check "int out of range" 't 99999999999 1\n' '' 2 'input n at cycle 1'
check "int with trailing text" 't 5x 1\n' '' 2 'input n at cycle 1'
check "bad bool" 'yes 5 1\n' '' 2 'input b at cycle 1'
check "bad real" 't 5 1.5.2\n' '' 2 'input r at cycle 1'
check "too few words" 't 5 1\nf 6\n' '1 5 1' 2 '^line 2: too few values: 2 words, no value for input r$'
check "too many words" 't 5 1\nf 6 1 2\n' '1 5 1' 2 '^line 2: too many values: 4 words, expected 3: b n r$'
check "an empty line is a cycle" 't 5 1\n\nf 6 1\n' '1 5 1' 2 '^line 2: too few values: 0 words'
check "last line without newline" 't 5 1\nf 6 1' '1 5 1\n0 6 1' 0
check "empty input" '' '' 0
sim=./noinput
check "no inputs: one cycle per line" '\n\n   \n' '0\n1\n2' 0
check "no inputs: a word is too many" '\nx\n' '0' 2 '^line 2: too many values: 1 word, expected 0$'
out=$(yes '' | head -n 10 | ./noinput 2>err)
[ $? -eq 0 ] && [ "$out" = "$(seq 0 9)" ] && [ ! -s err ] \
  || { echo "--- no inputs: yes '' | head -n 10 gives:"; echo "$out"; cat err; fail=1; }
sim=./clocked
check "clocked input: only when present" '1 5\n0\nt 7\n' '5\n-\n7' 0
check "clocked input absent: too many" '1 5\n0 6\n' '5' 2 '^line 2: too many values: 2 words, expected 1: c$'
check "clocked input present: too few" '0\n1\n' '-' 2 '^line 2: too few values: 1 word, no value for input x$'
sim=./sim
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
