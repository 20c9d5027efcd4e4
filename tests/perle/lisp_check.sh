#!/usr/bin/env bash
# The Perle netlist of every test and example program that expands and
# encodes (-e -p -0, with the case's placement file when it names one) is
# read form by form by a Common Lisp reader with case preserved, and
# checked by lisp_check.lisp: every symbol a cell reads is bound, every
# cell output is defined once.
#
#   lisp_check.sh KORVAL SOURCE_DIR [K/N]
#
# With K/N only the programs whose index is K modulo N are checked.
#
# A program the encoding leaves with operators the board has no cell for
# (arithmetic: error 562), or that does not expand, is skipped; any other
# failure of korval fails the test.
set -u
korval=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
src=$2
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=../lib/shard.sh
. "$here/../lib/shard.sh" "${3:-0/1}"
# In the sanitized build (KORVAL_ONLY=1) only korval runs: the plain build
# gives the Lisp reader the same netlists.
korval_only=${KORVAL_ONLY:-0}
if [ "$korval_only" != 1 ] && ! command -v sbcl >/dev/null; then
  echo "sbcl is not installed"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The main node of a program: the one its RUN line names, else the one
# its first comment names ("-- counter: ..."), else main.
main_node() {
  local first word
  first=$(head -n 1 "$1")
  case "$first" in
    "-- RUN: korval %s "*)
      word=${first#-- RUN: korval %s }
      echo "${word%% *}"
      return ;;
    "-- "*:*)
      word=${first#-- }
      word=${word%%:*}
      if grep -q "^node $word\b" "$1"; then echo "$word"; return; fi ;;
  esac
  echo main
}

fail=0
written=()
skipped=0
n=0
while IFS= read -r lus; do
  in_shard || continue
  dir=$(dirname "$lus")
  base=$(basename "$lus" .lus)
  node=$(main_node "$lus")
  extra=()
  first=$(head -n 1 "$lus")
  case "$first" in
    *" -j "*) plc=${first#* -j }; extra=(-j "${plc%% *}") ;;
  esac
  n=$((n + 1))
  out="$tmp/$n.$base.lisp"
  if (cd "$dir" && "$korval" "$base.lus" "$node" -e -p -0 "${extra[@]}" -o "$out") \
      >/dev/null 2>"$tmp/err"; then
    written+=("$out")
    continue
  fi
  # Skipped: no expansion or encoding for it, or operators without a cell.
  if grep -q "KorvalError 562 in Op::Prl0PrintCells\|KorvalError 905" "$tmp/err" ||
     ! (cd "$dir" && "$korval" "$base.lus" "$node" -e -p -l "${extra[@]}") >/dev/null 2>&1; then
    skipped=$((skipped + 1))
    continue
  fi
  echo "FAIL: $lus: korval -e -p -0 failed:"
  cat "$tmp/err"
  fail=1
done < <(find "$src/tests" "$src/examples" -name '*.lus' | sort)

echo "${#written[@]} netlists written, $skipped programs skipped"
if [ "${#written[@]}" -eq 0 ]; then
  echo "FAIL: no netlist written"
  fail=1
fi
[ "$korval_only" = 1 ] || sbcl --script "$here/lisp_check.lisp" "${written[@]}" || fail=1
exit $fail
