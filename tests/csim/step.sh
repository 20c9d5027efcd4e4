#!/usr/bin/env bash
# The step function (-c) linked with a small driver reproduces the trace of
# the simulator (-s) of the same node, and the expected trace.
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
for mode in -c -s; do
  if ! "$korval" "$here/$name.lus" main "$@" $mode -o "out$mode.c" >/dev/null 2>err; then
    grep -q "not available in this version of korval" err && { echo skipped; exit 77; }
    cat err; exit 1
  fi
done
flags=(-std=c99 -Wall -Werror -g -fsanitize=address,undefined -fno-sanitize-recover=all)
gcc "${flags[@]}" "$here/${name}_driver.c" out-c.c -o step || exit 1
gcc "${flags[@]}" out-s.c -o sim || exit 1
./step <"$here/$name.in" >step.out || exit 1
tr 'tf' '10' <"$here/$name.in" | ./sim >sim.out || exit 1
fail=0
cmp -s "$here/$name.expected" step.out || { echo "--- step function:"; diff "$here/$name.expected" step.out; fail=1; }
cmp -s "$here/$name.expected" sim.out || { echo "--- simulator:"; diff "$here/$name.expected" sim.out; fail=1; }
exit $fail
