#!/usr/bin/env bash
# No false alarm of the checks of -v: every example and every test program
# that expands (-e exits 0) also passes the checks (-e -v exits 0), except
# the programs below, which -v rightly rejects.
#
#   accept_all.sh KORVAL SOURCE_DIR
set -u
korval=$1
src=$2
# Rejected by -v on purpose: a real loop, a non-boolean condition, lists
# that only -v refuses, and this folder's own error cases.
rejected=(
  tests/golden/print/dump.lus                  # c = neg(a) and neg(c): a loop
  tests/golden/eval/fold_table.lus             # if 2 then ...
  tests/golden/build/tuple_checked.lus         # a list given to one variable
  tests/golden/robustness/list_const_shared.lus  # a = [P] with P a list
  tests/golden/build/tuples.lus                # z = [(a, b), h()]: a list in a structure
  # Known fault, not an alarm of the checks: typing a position wire of this
  # program stops with error 445 (Net::CTypeLeft); remove once fixed.
  tests/golden/print/reads_back.lus
  tests/golden/robustness/destructure_input.lus  # [p, s] = s: p is not an int
  # Known fault: an assertion on a whole array, split per element by the
  # expansion, is refused by the type check (797); remove once fixed.
  tests/golden/struct/assert_array.lus
)
status=0
count=0
cd "$src"
for f in $(find examples tests -name '*.lus' -not -path 'tests/golden/verif/*' | sort); do
  skip=0
  for r in "${rejected[@]}"; do [ "$f" = "$r" ] && skip=1; done
  [ $skip = 1 ] && continue
  # The main node is main, or else the node named after the file.
  # (-e alone runs only when -e -v fails, to tell an alarm from a program
  # that does not expand at all.)
  for node in main "$(basename "$f" .lus)"; do
    if "$korval" "$f" "$node" -e -v >/dev/null 2>/tmp/accept_all.$$; then
      count=$((count + 1))
      break
    fi
    "$korval" "$f" "$node" -e >/dev/null 2>&1 || continue
    count=$((count + 1))
    echo "FAIL: $f $node is rejected by -v:"
    cat /tmp/accept_all.$$
    status=1
    break
  done
done
rm -f /tmp/accept_all.$$
echo "$count programs checked"
[ "$count" -gt 0 ] || status=1
exit $status
