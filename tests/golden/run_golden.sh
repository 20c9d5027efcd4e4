#!/usr/bin/env bash
# Runs one golden command-line case.
#
#   run_golden.sh KORVAL CASE.lus
#
# The first line of CASE.lus holds the command:   -- RUN: korval %s main -l
# "korval" stands for the program under test and %s for the case file.
# The command runs in the case's folder (so the file names it prints are
# the same everywhere) and its results are compared with the files beside
# the case:
#   CASE.out   expected standard output (required)
#   CASE.err   expected standard error (absent: empty)
#   CASE.exit  expected exit status (absent: 0)
# Output files named in the command are left in a scratch folder; a line
#   -- FILE: NAME
# compares the file NAME the command wrote with CASE.NAME.
#
# With KORVAL_BLESS=1 in the environment nothing is compared: the expected
# files are rewritten from this run (CASE.err and CASE.exit removed when
# empty and 0) and the changes are printed as a diff, for review
# (tools/bless.sh NAME... runs it on the cases named).
set -u
korval=$1
case_file=$2
dir=$(cd "$(dirname "$case_file")" && pwd)
base=$(basename "$case_file" .lus)

run_line=$(head -n 1 "$case_file")
case "$run_line" in
  "-- RUN: "*) cmd=${run_line#-- RUN: } ;;
  *) echo "first line of $case_file is not a '-- RUN:' line"; exit 2 ;;
esac

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The case folder is copied so that the command may write beside its input.
cp -r "$dir"/. "$scratch"/
cmd=${cmd//%s/$base.lus}
cmd=${cmd/#korval/\"\$KORVAL\"}

actual_status=0
(cd "$scratch" && KORVAL=$korval eval "$cmd") >"$scratch/.stdout" 2>"$scratch/.stderr" </dev/null \
  || actual_status=$?

if [ "${KORVAL_BLESS:-0}" = 1 ]; then
  changed=0
  bless() {  # bless ACTUAL EXPECTED: EXPECTED becomes ACTUAL (absent when ACTUAL is absent)
    if [ -f "$1" ] && [ -f "$2" ] && cmp -s "$1" "$2"; then return; fi
    [ -f "$2" ] || [ -f "$1" ] || return
    local old=$2 new=$1
    [ -f "$old" ] || old=/dev/null
    [ -f "$new" ] || new=/dev/null
    diff -u --label "$2 (was)" --label "$2 (now)" "$old" "$new"
    if [ -f "$1" ]; then cp "$1" "$2"; else rm -f "$2"; fi
    changed=1
  }
  [ -s "$scratch/.stderr" ] || rm -f "$scratch/.stderr"
  [ "$actual_status" = 0 ] || echo "$actual_status" >"$scratch/.exit"
  bless "$scratch/.stdout" "$dir/$base.out"
  bless "$scratch/.stderr" "$dir/$base.err"
  bless "$scratch/.exit" "$dir/$base.exit"
  while IFS= read -r line; do
    case "$line" in
      "-- FILE: "*)
        f=${line#-- FILE: }
        if [ -f "$scratch/$f" ]; then bless "$scratch/$f" "$dir/$base.$f"
        else echo "--- file $f was not written: $dir/$base.$f kept"; fi ;;
    esac
  done < "$case_file"
  if [ $changed -eq 1 ]; then echo "blessed: $base"; else echo "unchanged: $base"; fi
  exit 0
fi

fail=0
compare() {  # compare EXPECTED ACTUAL LABEL
  if ! cmp -s "$1" "$2"; then
    echo "--- $3 differs (expected vs actual):"
    diff -u "$1" "$2" | head -n 60
    fail=1
  fi
}
compare "$dir/$base.out" "$scratch/.stdout" "stdout"
if [ -f "$dir/$base.err" ]; then
  compare "$dir/$base.err" "$scratch/.stderr" "stderr"
else
  compare /dev/null "$scratch/.stderr" "stderr"
fi
expected_status=0
[ -f "$dir/$base.exit" ] && expected_status=$(tr -d ' \n' < "$dir/$base.exit")
if [ "$actual_status" != "$expected_status" ]; then
  echo "--- exit status: expected $expected_status, got $actual_status"
  fail=1
fi
while IFS= read -r line; do
  case "$line" in
    "-- FILE: "*)
      f=${line#-- FILE: }
      if [ ! -f "$scratch/$f" ]; then echo "--- file $f was not written"; fail=1
      else compare "$dir/$base.$f" "$scratch/$f" "file $f"; fi ;;
  esac
done < "$case_file"
[ $fail -eq 0 ] && echo "ok: $base"
exit $fail
