#!/usr/bin/env bash
# Round trip of one program through the Lustre printer, -l or -E:
#
#   roundtrip_statements.sh KORVAL FILE.lus MAIN OPTION
#
# korval FILE MAIN OPTION -o a.lus, then the same on a.lus (b.lus) and on
# b.lus (c.lus) must all succeed, and b.lus and c.lus must hold the same
# declarations and equations up to the numbers of the local names (V<n>_,
# dropped with every nesting of them) and their order. The order in which
# nets and equations are printed, and which of several names of one value
# is written, follow the order of the lists of the net, which the first
# reading of printed text may build differently from the source; from
# then on the text is stable. Status 77 (skipped) when korval refuses FILE
# itself: its golden test says why.
set -u
korval=$1
program=$2
main=$3
option=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$(dirname "$program")"
"$korval" "$(basename "$program")" "$main" "$option" -o "$scratch/a.lus" >/dev/null 2>&1 || exit 77
cd "$scratch"
for step in a:b b:c; do
  if ! "$korval" ${step%:*}.lus "$main" "$option" -o ${step#*:}.lus >/dev/null 2>err; then
    echo "--- korval does not accept its own output:"; cat err
    echo "--- the output was:"; cat ${step%:*}.lus
    exit 1
  fi
done
# One statement a line: declarations are cut at blank lines, then after
# each ";"; white space and local numbers are dropped.
statements() {
  sed -E 's/(V[0-9]+_)+//g' "$1" | awk 'BEGIN { RS = ""; } { gsub(/[ \t\n]+/, " "); print }' |
    sed -E 's/;/;\n/g' | sed -E 's/^ +//; s/^(const|type) //; s/ //g' | sort
}
statements b.lus >a.st
statements c.lus >b.st
if ! cmp -s a.st b.st; then
  echo "--- the second printing differs from the first (locals renamed, order ignored):"
  diff a.st b.st | head -n 40
  exit 1
fi
echo "ok: $program $option"
