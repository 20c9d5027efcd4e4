#!/usr/bin/env bash
# No false alarm of the checks of -v: every example and every test program
# that expands (-e exits 0) also passes the checks (-e -v exits 0), except
# the programs below, which -v rightly rejects. The programs that the C
# simulator runs (tests/traces, tests/csim) must all expand and pass.
#
#   accept_all.sh KORVAL SOURCE_DIR [K/N]
#
# With K/N only the programs whose index is K modulo N are checked.
set -u
korval=$1
src=$2
# shellcheck source=../../lib/shard.sh
. "$(dirname "$0")/../../lib/shard.sh" "${3:-0/1}"
# Rejected by -v on purpose, each for a fault of its own: the program, then
# the error -v gives for it (checked below, so that an entry that no longer
# applies, or a rejection for another reason, is seen).
rejected=(
  "tests/golden/print/dump.lus 636"                  # c = neg(a) and neg(c): a loop
  "tests/golden/eval/fold_table.lus 797"             # if 2 then ...: a condition that is no boolean
  "tests/golden/build/tuple_checked.lus 790"         # x = (a, b): a list given to one variable
  "tests/golden/robustness/list_const_shared.lus 790"  # a = [P] with P a list: a list in a structure
  "tests/golden/robustness/destructure_input.lus 797"  # [p, s] = s: s is no element of itself
)
status=0
count=0
cd "$src"
err=$(mktemp)
trap 'rm -f "$err"' EXIT
for f in $(find examples tests -name '*.lus' -not -path 'tests/golden/verif/*' | sort); do
  in_shard || continue
  skip=0
  for r in "${rejected[@]}"; do
    [ "$f" = "${r% *}" ] || continue
    skip=1
    code=${r##* }
    if ! "$korval" "$f" main -e >/dev/null 2>&1; then
      echo "FAIL: $f is listed as rejected by -v but does not expand at all"
      status=1
    elif "$korval" "$f" main -e -v >/dev/null 2>"$err" || ! grep -q "KorvalError $code " "$err"; then
      echo "FAIL: $f is listed as rejected by -v with error $code:"
      cat "$err"
      status=1
    fi
  done
  [ $skip = 1 ] && continue
  # The main node: the one the case's own command names, else main, else
  # the node named after the file.
  run_node=$(head -n 1 "$f" | sed -n 's/^-- RUN: korval %s \([A-Za-z_][A-Za-z0-9_]*\).*/\1/p')
  simulated=0
  case "$f" in tests/traces/* | tests/csim/*) simulated=1 ;; esac
  found=0
  for node in $run_node main "$(basename "$f" .lus)"; do
    if "$korval" "$f" "$node" -e -v >/dev/null 2>"$err"; then
      count=$((count + 1))
      found=1
      break
    fi
    # (-e alone runs only when -e -v fails, to tell an alarm from a program
    # that does not expand at all.)
    "$korval" "$f" "$node" -e >/dev/null 2>&1 || continue
    count=$((count + 1))
    found=1
    echo "FAIL: $f $node is rejected by -v:"
    cat "$err"
    status=1
    break
  done
  if [ $found = 0 ] && [ $simulated = 1 ]; then
    echo "FAIL: $f is simulated but does not expand"
    status=1
  fi
done
echo "$count programs checked"
[ "$count" -gt 0 ] || status=1
exit $status
