#!/usr/bin/env bash
# Circuit benchmark: boolean programs of 10^3, 10^4 and 10^5 equations
# (gen_circuit_bench.py) through the hardware encodings and the BLIF
# writer (-e -p -b, -e -h -b) and the unused-logic removal (-e -u -l).
# Prints the user CPU time of each run and the ratio of each size to the
# one ten times smaller; "!" marks a ratio above 13 or a failed run.
#
#   bench/run_circuit_bench.sh BUILD_DIR [WORK_DIR]
#
# Without the expansion (-e) in this build, the runs go without it and the
# clocked equations are left out of the programs' meaning (every clock is
# undetermined then); the timing is the same walk.
set -uo pipefail
build=$(cd "$1" && pwd)
work=${2:-$(mktemp -d)}
mkdir -p "$work"
here=$(cd "$(dirname "$0")" && pwd)
sizes="1000 10000 100000"
python3 "$here/gen_circuit_bench.py" "$work" $sizes
expand=-e
echo 'node main(a: bool) returns (b: bool); let b = a; tel' > "$work/probe.lus"
"$build/src/korval" "$work/probe.lus" main -e -l >/dev/null 2>&1 || expand=""

run() {
  local f=$1; shift
  if /usr/bin/time -f "%U" -o "$work/time" timeout 300 \
      "$build/src/korval" "$f" main $expand "$@" -o "$work/out" >/dev/null 2>"$work/err"; then
    tail -n 1 "$work/time"
  else
    echo "rc=$?"
  fi
}

printf "%-12s %8s %8s %8s %7s %7s\n" options 1000 10000 100000 ratio1 ratio2
for opts in "-p -b" "-h -b" "-u -l"; do
  t=()
  for n in $sizes; do t+=("$(run "$work/circuit_$n.lus" $opts)"); done
  ratios=$(awk -v a="${t[0]}" -v b="${t[1]}" -v c="${t[2]}" 'BEGIN {
    r1 = (a > 0.005) ? b / a : 0; r2 = (b > 0.005) ? c / b : 0;
    f = (r1 > 13 || r2 > 13 || a ~ /rc/ || b ~ /rc/ || c ~ /rc/) ? " !" : "";
    printf "%7.1f %7.1f%s", r1, r2, f }')
  printf "%-12s %8s %8s %8s %s\n" "$expand $opts" "${t[0]}" "${t[1]}" "${t[2]}" "$ratios"
done
