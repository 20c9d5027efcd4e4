#!/usr/bin/env bash
# Very deep inputs end with a built net or a clear error, never a signal.
#
#   deep_inputs.sh KORVAL TERMS DEPTH
#
# Writes one equation x = a + a + ... of TERMS terms and one of DEPTH
# nested parentheses, a + (a + (a + ...)), and runs `korval FILE main`
# (parse and net construction) on each, and the tree dump -y on the
# nested one. A run passes when it exits 0, or exits 1 with an error
# message on stderr; a death by a signal (status above 128) fails.
# With KORVAL_LONG_TESTS unset, a run of more than 10^6 terms is skipped
# (status 77): it needs several GB and minutes.
set -u
korval=$(realpath "$1"); terms=$2; depth=$3
if [ "$terms" -gt 1000000 ] && [ -z "${KORVAL_LONG_TESTS:-}" ]; then
  echo "skipped: set KORVAL_LONG_TESTS=1 to run a sum of $terms terms"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
awk -v n="$terms" 'BEGIN {
  printf "node main(a: int) returns (x: int);\nlet\n  x = a"
  for (i = 1; i < n; i++) printf (i % 16 ? " + a" : " + a\n")
  printf ";\ntel\n" }' >"$scratch/sum.lus"
awk -v n="$depth" 'BEGIN {
  printf "node main(a: int) returns (x: int);\nlet\n  x = "
  for (i = 0; i < n; i++) printf (i % 16 ? "a + (" : "a + (\n")
  printf "a"
  for (i = 0; i < n; i++) printf ")"
  printf ";\ntel\n" }' >"$scratch/nest.lus"
fails=0
run() {
  local what=$1; shift
  "$korval" "$@" >/dev/null 2>"$scratch/err"
  local status=$?
  if [ $status -eq 0 ]; then
    echo "ok: $what"
  elif [ $status -eq 1 ] && [ -s "$scratch/err" ]; then
    echo "ok: $what refused: $(head -c 200 "$scratch/err")"
  else
    echo "FAIL: $what ended with status $status"; head -c 400 "$scratch/err"; fails=1
  fi
}
cd "$scratch"
run "sum of $terms terms" sum.lus main
run "$depth nested parentheses" nest.lus main
run "$depth nested parentheses, -y" nest.lus main -y
exit $fails
