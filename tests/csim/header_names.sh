#!/usr/bin/env bash
# Lustre names that the system headers of the generated C define: every
# object-like macro that the headers of a simulator define on this machine
# (the terminal interface's B0, ECHO, ... among them), taken as the names
# of a node's inputs, outputs and locals. The simulator (-s) and the step
# function (-c) must compile without a diagnostic under gcc and clang, and
# the simulator must compute its outputs (o = the first input plus the
# second, a local copies the third).
#   header_names.sh KORVAL SOURCE_DIR
set -u
korval=$1
src=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 2
have() { command -v "$1" >/dev/null 2>&1; }

# The macros seen by a simulator of a small node, from its own text.
echo 'node main(a: int) returns (b: int); let b = a; tel' >probe.lus
"$korval" probe.lus main -e -s -D "$src/data" -o probe.c >/dev/null || exit 1
gcc -std=c99 -dM -E probe.c | awk '$1 == "#define" && $2 !~ /\(/ { print $2 }' |
  grep -v '^_' | sort -u >macros
# Lustre keywords cannot be names.
grep -o 'KORVAL_TOKEN([A-Z_]*, [0-9]*, "[a-z][a-z_]*")' "$src/src/front/Tokens.def" |
  sed 's/.*"\(.*\)")/\1/' | sort -u >keywords
comm -23 macros keywords >names
n=$(wc -l <names)
if [ "$n" -lt 50 ]; then echo "only $n macro names found"; exit 1; fi
mapfile -t names <names
first=${names[0]} second=${names[1]} third=${names[2]}
last=${names[$((n - 1))]}
inputs=$(printf '%s: int; ' "${names[@]:0:$((n - 2))}")
{
  echo "node main(${inputs%; }) returns (o, $last: int);"
  echo "var ${names[$((n - 2))]}: int;"
  echo "let"
  echo "  o = $first + $second;"
  echo "  ${names[$((n - 2))]} = $third;"
  echo "  $last = ${names[$((n - 2))]};"
  echo "tel"
} >names.lus

fail=0
"$korval" names.lus main -e -s -D "$src/data" -o sim.c >/dev/null || { echo "--- korval -s fails"; exit 1; }
"$korval" names.lus main -e -c -D "$src/data" -o step.c >/dev/null || { echo "--- korval -c fails"; exit 1; }
flags=(-Wall -Werror=implicit-function-declaration)
for cc in gcc clang; do
  have "$cc" || continue
  if ! $cc -std=c99 "${flags[@]}" sim.c -o "sim_$cc" >"cc_$cc.err" 2>&1 || [ -s "cc_$cc.err" ]; then
    echo "--- $cc on the simulator:"; head -n 20 "cc_$cc.err"; fail=1; continue
  fi
  if ! $cc -std=c99 "${flags[@]}" -c step.c -o "step_$cc.o" >"cs_$cc.err" 2>&1 || [ -s "cs_$cc.err" ]; then
    echo "--- $cc on the step function:"; head -n 20 "cs_$cc.err"; fail=1
  fi
  # One cycle: the inputs 1, 2, 3, ... in order.
  seq 1 $((n - 2)) | tr '\n' ' ' >in
  echo >>in
  "./sim_$cc" <in >out 2>err
  if [ "$(cat out)" != "3 3" ] || [ -s err ]; then
    echo "--- $cc: the simulator writes '$(cat out)' (expected '3 3')"; head err; fail=1
  fi
done
exit $fail
