#!/usr/bin/env bash
# The expanded text of every test and example program reads back.
#
#   expand_roundtrip.sh KORVAL SOURCE_DIR same|structured [K/N]
#
# same: every program expands with -e -l -A, and the expanded text
# expands to exactly the same text: the expansion is idempotent. The runs
# use -A, which names the inlined locals by the path of calls they came
# from, so that names stay the same when the text is read again.
#
# structured: the programs with arrays or structures expand with -e and
# with -e -k, and the expanded text is accepted again.
#
# Programs that the expansion refuses (the error cases of the golden tests)
# are left out. The main node is the word after %s on a golden case's RUN
# line, or the first word of an example's "-- NAME:" line; the banner line
# is dropped before the text is read back. With K/N only the programs whose
# index is K modulo N are checked.
set -u
korval=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
src=$2
mode=$3
# shellcheck source=../lib/shard.sh
. "$(dirname "$0")/../lib/shard.sh" "${4:-0/1}"
case "$mode" in same | structured) ;; *) echo "unknown selection: $mode"; exit 2 ;; esac
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail=0
checked=0

# same: expanding the expanded text gives the same text.
check_same() {
  local f=$1 main=$2
  ( cd "$(dirname "$f")" && "$korval" "$(basename "$f")" "$main" -e -l -A ) \
    >"$scratch/g1.out" 2>/dev/null </dev/null || return 0
  tail -n +2 "$scratch/g1.out" >"$scratch/g1.lus"
  if ! ( cd "$scratch" && "$korval" g1.lus "$main" -e -l -A ) >"$scratch/g2.out" 2>"$scratch/g2.err"; then
    echo "--- $f: the expanded text is refused:"; cat "$scratch/g2.err"; cat "$scratch/g1.lus"
    fail=1
    return 0
  fi
  if ! cmp -s "$scratch/g1.out" "$scratch/g2.out"; then
    diff -u "$scratch/g1.out" "$scratch/g2.out"
    echo "--- $f: expanding the expanded text changes it"
    fail=1
  fi
  checked=$((checked + 1))
}

# structured: the text of -e and of -e -k is accepted again.
check_structured() {
  local f=$1 main=$2 opts
  for opts in "-e" "-e -k"; do
    # shellcheck disable=SC2086
    ( cd "$(dirname "$f")" && "$korval" "$(basename "$f")" "$main" $opts -l ) \
      >"$scratch/g1.out" 2>/dev/null </dev/null || continue
    tail -n +2 "$scratch/g1.out" >"$scratch/g1.lus"
    if ! ( cd "$scratch" && "$korval" g1.lus "$main" -l ) >/dev/null 2>"$scratch/g2.err"; then
      echo "--- $f ($opts): the expanded text is refused:"; cat "$scratch/g2.err"; cat "$scratch/g1.lus"
      fail=1
    fi
    checked=$((checked + 1))
  done
}

while IFS= read -r f; do
  first=$(head -n 1 "$f")
  case "$first" in
    "-- RUN: korval %s "*) main=$(echo "$first" | awk '{print $5}') ;;
    *) main=$(echo "$first" | sed -n 's/^-- *\([A-Za-z_][A-Za-z0-9_]*\):.*/\1/p') ;;
  esac
  [ -n "$main" ] || continue
  case "$main" in -*) continue ;; esac
  in_shard || continue
  body=$(grep -v '^ *--' "$f")
  if [ "$mode" = same ]; then
    check_same "$f" "$main"
  else
    grep -Eq '\^|\[' <<<"$body" || continue
    check_structured "$f" "$main"
  fi
done < <(find "$src/tests/golden" "$src/examples" -name '*.lus' | sort)
echo "$checked programs expanded and read back"
[ "$checked" -gt 0 ] || fail=1
exit $fail
