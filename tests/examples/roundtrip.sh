#!/usr/bin/env bash
# Round trip of one example program through the Lustre printer.
#
#   roundtrip.sh KORVAL EXAMPLE.lus
#
# The example's first line names its main node: "-- NAME: what it does".
# The Lustre text that -l prints for the example (its output without the
# banner line, which the scanner would read as a pragma) must itself be a
# program that korval accepts, and printing that program again must give
# the same text up to the names of the locals (the printer writes a local
# x as V<n>_x, with a new number <n> on every run, so the "V<n>_" parts
# are dropped before the comparison; the lines are then broken at other
# places, so white space does not count either).
set -u
korval=$1
example=$2
main=$(head -n 1 "$example" | sed -n 's/^-- *\([A-Za-z_][A-Za-z0-9_]*\):.*/\1/p')
if [ -z "$main" ]; then
  echo "first line of $example does not name the main node (-- NAME: ...)"
  exit 2
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$(dirname "$example")"
if ! "$korval" "$(basename "$example")" "$main" -l >"$scratch/first.out" 2>"$scratch/first.err"; then
  echo "--- korval failed on $example:"; cat "$scratch/first.err"; exit 1
fi
cd "$scratch"
tail -n +2 first.out >first.lus
if ! "$korval" first.lus "$main" -l >second.out 2>second.err; then
  echo "--- korval does not accept its own output:"; cat second.err
  echo "--- the output was:"; cat first.lus
  exit 1
fi
sed -E 's/V[0-9]+_//g' first.out >first.norm
sed -E 's/V[0-9]+_//g' second.out >second.norm
if [ "$(tr -d ' \n\t' <first.norm)" != "$(tr -d ' \n\t' <second.norm)" ]; then
  echo "--- the second printing differs from the first (locals renamed):"
  diff -u first.norm second.norm | head -n 60
  exit 1
fi
echo "ok: $example"
