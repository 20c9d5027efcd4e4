#!/usr/bin/env bash
# Every test and example program with arrays or structures expands with -e
# and with -e -k, and the expanded text is accepted again.
#
#   struct_roundtrip.sh KORVAL SOURCE_DIR
#
# Programs that the expansion refuses (the error cases of the golden
# tests) are left out, and so are, with -k, texts that declare an array
# whose element type is not known (written ": ^2"). The main node is the
# word after %s on a golden case's RUN line, or the first word of an
# example's "-- NAME:" line; the banner line is dropped before the text is
# read back.
set -u
korval=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
src=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail=0
checked=0
while IFS= read -r f; do
  first=$(head -n 1 "$f")
  case "$first" in
    "-- RUN: korval %s "*) main=$(echo "$first" | awk '{print $5}') ;;
    *) main=$(echo "$first" | sed -n 's/^-- *\([A-Za-z_][A-Za-z0-9_]*\):.*/\1/p') ;;
  esac
  [ -n "$main" ] || continue
  case "$main" in -*) continue ;; esac
  grep -v '^ *--' "$f" | grep -Eq '\^|\[' || continue
  for opts in "-e" "-e -k"; do
    # shellcheck disable=SC2086
    ( cd "$(dirname "$f")" && "$korval" "$(basename "$f")" "$main" $opts -l ) \
      >"$scratch/g1.out" 2>/dev/null </dev/null || continue
    tail -n +2 "$scratch/g1.out" >"$scratch/g1.lus"
    if [ "$opts" = "-e -k" ] && grep -Eq ': *\^|: *[;)]' "$scratch/g1.lus"; then continue; fi
    if ! ( cd "$scratch" && "$korval" g1.lus "$main" -l ) >/dev/null 2>"$scratch/g2.err"; then
      echo "--- $f ($opts): the expanded text is refused:"; cat "$scratch/g2.err"; cat "$scratch/g1.lus"
      fail=1
    fi
    checked=$((checked + 1))
  done
done < <(find "$src/tests/golden" "$src/examples" -name '*.lus' | sort)
echo "$checked expansions read back"
[ "$checked" -gt 0 ] || fail=1
exit $fail
