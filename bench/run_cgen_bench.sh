#!/usr/bin/env bash
# The C generator against the C compiler: `korval F main -e -s` on programs
# of 10^3, 10^4 and 10^5 equations (gen_cgen_bench.py), beside the time
# `cc -O0 -c` takes to compile the C it writes. User CPU seconds.
#   run_cgen_bench.sh BUILD-DIR [WORK-DIR]
# A korval without -e runs -s on the flat variant of the same programs.
set -u
build=$1
work=${2:-$(mktemp -d)}
korval=$build/src/korval
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$work"
cputime() {  # cputime CMD... : prints the user CPU seconds of CMD
  /usr/bin/time -f "%U" -o "$work/.time" "$@" >/dev/null 2>"$work/.err" || { echo fail; return; }
  cat "$work/.time"
}
mode=(-e -s)
flat=()
echo 'node main(a: int) returns (b: int); let b = a; tel' >"$work/probe.lus"
if "$korval" "$work/probe.lus" main -e -s -o /dev/null 2>&1 | grep -q "not available"; then
  mode=(-s)
  flat=(--flat)
fi
printf '%-8s %10s %10s %8s %12s\n' N korval cc-O0 ratio "C bytes"
for n in 1000 10000 100000; do
  python3 "$here/gen_cgen_bench.py" "$n" "$work/p$n.lus" "${flat[@]}"
  k=$(cputime "$korval" "$work/p$n.lus" main "${mode[@]}" -o "$work/p$n.c")
  c=$(cputime cc -O0 -c "$work/p$n.c" -o "$work/p$n.o")
  r=$(awk -v k="$k" -v c="$c" 'BEGIN { if (c + 0 > 0) printf "%.3f", k / c; else print "-" }')
  printf '%-8s %10s %10s %8s %12s\n' "$n" "$k" "$c" "$r" "$(wc -c <"$work/p$n.c")"
done
