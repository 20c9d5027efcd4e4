#!/usr/bin/env bash
# Every example and every test program that korval accepts is drawn with
# -d (and with -e -d where expansion is available); ghostscript must render
# each drawing without a complaint: exit 0 and nothing on standard error.
# A node with 200 inputs is drawn as well.
#
#   render.sh KORVAL SOURCE_DIR [K/N]
#
# With K/N only the programs whose index is K modulo N are drawn (the
# node of 200 inputs by shard 0): the suite runs the N shards in parallel.
set -u
korval=$1
src=$2
# shellcheck source=../lib/shard.sh
. "$(dirname "$0")/../lib/shard.sh" "${3:-0/1}"
# In the sanitized build (KORVAL_ONLY=1) only korval runs: the plain build
# gives ghostscript the same drawings.
korval_only=${KORVAL_ONLY:-0}
[ "$korval_only" = 1 ] || command -v gs >/dev/null || {
  echo "ghostscript (gs) is not installed"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
drawn=0

render() {  # render LUS NODE [OPTIONS...]
  local lus=$1 node=$2
  shift 2
  local ps=$work/out.ps
  rm -f "$ps"
  if ! "$korval" "$lus" "$node" "$@" -d -o "$ps" >"$work/stdout" 2>"$work/stderr"; then
    echo "FAIL: korval $lus $node $* -d"
    cat "$work/stderr"
    fail=1
    return
  fi
  if [ "$korval_only" != 1 ] && {
       ! gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=nullpage "$ps" >"$work/gs.out" 2>"$work/gs.err" ||
         [ -s "$work/gs.err" ] || [ -s "$work/gs.out" ]; }; then
    echo "FAIL: gs on the drawing of $lus $node $*"
    head -20 "$work/gs.err" "$work/gs.out"
    fail=1
    return
  fi
  drawn=$((drawn + 1))
}

# Draws lus with node, plain and expanded, when korval accepts it.
try() {  # try LUS NODE
  local lus=$1 node=$2
  if "$korval" "$lus" "$node" -l >/dev/null 2>&1; then render "$lus" "$node"; fi
  if "$korval" "$lus" "$node" -e -l >/dev/null 2>&1; then render "$lus" "$node" -e; fi
}

for lus in "$src"/examples/*.lus; do
  in_shard || continue
  try "$lus" "$(basename "$lus" .lus)"
done
while IFS= read -r lus; do
  node=$(head -n 1 "$lus" | sed -n 's/^-- RUN: korval %s \([A-Za-z_][A-Za-z0-9_]*\).*/\1/p')
  [ -n "$node" ] || continue
  in_shard || continue
  try "$lus" "$node"
done < <(find "$src/tests/golden" -name '*.lus' | sort)

# 200 inputs, all read by one call.
[ "$shard_k" -eq 0 ] && {
  printf 'node wide('
  for i in $(seq 1 200); do printf 'i%d' "$i"; [ "$i" -lt 200 ] && printf ', '; done
  printf ': bool) returns (y: bool);\nlet\n  y = i1'
  for i in $(seq 2 200); do printf ' or i%d' "$i"; done
  printf ';\ntel\n\nnode main('
  for i in $(seq 1 200); do printf 'a%d' "$i"; [ "$i" -lt 200 ] && printf ', '; done
  printf ': bool) returns (z: bool);\nlet\n  z = wide('
  for i in $(seq 1 200); do printf 'a%d' "$i"; [ "$i" -lt 200 ] && printf ', '; done
  printf ');\ntel\n'
} > "$work/wide.lus" && try "$work/wide.lus" main

echo "$drawn drawings rendered"
[ "$drawn" -gt 0 ] || fail=1
exit $fail
