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
)
status=0
count=0
cd "$src"
for f in $(find examples tests -name '*.lus' -not -path 'tests/golden/verif/*' | sort); do
  skip=0
  for r in "${rejected[@]}"; do [ "$f" = "$r" ] && skip=1; done
  [ $skip = 1 ] && continue
  # The main node is main, or else the node named after the file.
  for node in main "$(basename "$f" .lus)"; do
    "$korval" "$f" "$node" -e >/dev/null 2>&1 || continue
    count=$((count + 1))
    if ! "$korval" "$f" "$node" -e -v >/dev/null 2>/tmp/accept_all.$$; then
      echo "FAIL: $f $node is rejected by -v:"
      cat /tmp/accept_all.$$
      status=1
    fi
    break
  done
done
rm -f /tmp/accept_all.$$
echo "$count programs checked"
[ "$count" -gt 0 ] || status=1
exit $status
