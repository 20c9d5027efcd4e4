#!/usr/bin/env bash
# With -k the arrays stay whole, and their selections are checked all the
# same: every error case of the selections gives, with -e -k, the error
# its golden case expects with -e.
#
#   keep_bounds.sh KORVAL SOURCE_DIR
set -u
korval=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
src=$2
fail=0
# A non-static index, an index past the end, a step of 0 on three
# elements, a step that misses the end of its segment, a bound past the
# end checked under -v.
for c in struct/bad_index struct/out_of_range struct/zero_step verif/step verif/bound; do
  f=$src/tests/golden/$c.lus
  status=0
  err=$( cd "$(dirname "$f")" && "$korval" "$(basename "$f")" main -e -k -l 2>&1 >/dev/null </dev/null ) || status=$?
  if [ "$status" -ne 1 ] || [ "$err" != "$(cat "$src/tests/golden/$c.err")" ]; then
    echo "--- $c with -e -k: status $status, stderr:"; echo "$err"
    echo "--- expected:"; cat "$src/tests/golden/$c.err"
    fail=1
  fi
done
exit $fail
