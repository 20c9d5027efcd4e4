#!/usr/bin/env bash
# The golden cases of reprint_refused.txt get no reprint round trip because
# korval refuses their program: it must still refuse each of them, with -l
# and with -E (the main node is the one of the case's "-- RUN:" line).
#
#   reprint_refused.sh KORVAL TESTS_DIR
set -u
korval=$1
tests=$2
fail=0
n=0
while IFS= read -r name; do
  case "$name" in ""|"#"*) continue ;; esac
  lus=$tests/$name.lus
  if [ ! -f "$lus" ]; then echo "FAIL: $name is listed but $lus does not exist"; fail=1; continue; fi
  main=$(head -n 1 "$lus" | sed -n 's/^-- RUN: korval %s \([A-Za-z_][A-Za-z0-9_]*\).*/\1/p')
  if [ -z "$main" ]; then echo "FAIL: $name: no '-- RUN: korval %s MAIN' line"; fail=1; continue; fi
  for option in -l -E; do
    if (cd "$(dirname "$lus")" && "$korval" "$(basename "$lus")" "$main" "$option" -o /dev/null) \
        >/dev/null 2>&1 </dev/null; then
      echo "FAIL: korval accepts $name with $option: take it out of reprint_refused.txt"
      fail=1
    fi
  done
  n=$((n + 1))
done <"$tests/examples/reprint_refused.txt"
[ $fail -eq 0 ] && echo "ok: korval refuses the $n listed programs"
exit $fail
