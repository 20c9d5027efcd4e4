#!/usr/bin/env bash
# The step function (-c) linked with a small driver reproduces the trace of
# the simulator (-s) of the same node, and the expected trace. The driver
# takes the function's prototype from the header written beside it: from C,
# and from C++ when NAME_driver.cpp exists (g++ links the C object through
# the header). The header and the C text also compile as one translation
# unit (their prototypes agree), and the C text compiles as C++.
#   step.sh KORVAL NAME [KORVAL OPTIONS]    (files NAME.lus, NAME_driver.c,
#                                            NAME.in, NAME.expected here)
# Exit status 77 (skipped) when this korval cannot run the options yet.
set -u
korval=$1
name=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 2
for out in node.c sim.c; do
  mode=-c
  [ $out = sim.c ] && mode=-s
  if ! "$korval" "$here/$name.lus" main "$@" $mode -o $out >/dev/null 2>err; then
    grep -q "not available in this version of korval" err && { echo skipped; exit 77; }
    cat err; exit 1
  fi
done
[ -f node.h ] || { echo "--- -c -o node.c wrote no node.h"; exit 1; }
[ -f sim.h ] && { echo "--- -s wrote a header"; exit 1; }
flags=(-std=c99 -Wall -Werror -g -fsanitize=address,undefined -fno-sanitize-recover=all)
gcc "${flags[@]}" -I. "$here/${name}_driver.c" node.c -o step || exit 1
gcc "${flags[@]}" sim.c -o sim || exit 1
./step <"$here/$name.in" >step.out || exit 1
tr 'tf' '10' <"$here/$name.in" | ./sim >sim.out || exit 1
fail=0
cmp -s "$here/$name.expected" step.out || { echo "--- step function:"; diff "$here/$name.expected" step.out; fail=1; }
cmp -s "$here/$name.expected" sim.out || { echo "--- simulator:"; diff "$here/$name.expected" sim.out; fail=1; }
printf '#include "node.h"\n#include "node.c"\n' >both.c
for std in c99 c11 c2x; do
  gcc -std=$std -Wall -Werror -c both.c -o both.o || { echo "--- header and C text, -std=$std"; fail=1; }
done
g++ -std=c++17 -Wall -Werror -x c++ -c node.c -o node_cxx.o || { echo "--- the C text as C++"; fail=1; }
if [ -f "$here/${name}_driver.cpp" ]; then
  gcc -std=c99 -Wall -Werror -c node.c -o node.o || exit 1
  g++ -std=c++17 -Wall -Werror -I. "$here/${name}_driver.cpp" node.o -o step_cxx || exit 1
  ./step_cxx <"$here/$name.in" >step_cxx.out || exit 1
  cmp -s "$here/$name.expected" step_cxx.out || { echo "--- from C++:"; diff "$here/$name.expected" step_cxx.out; fail=1; }
fi
exit $fail
