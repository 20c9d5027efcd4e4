#!/usr/bin/env bash
# Parser benchmark: writes the programs, then times the parse alone
# (parse_bench) and the whole `korval FILE main -y` run with the dump sent
# to /dev/null.
#
#   bench/run_parse_bench.sh BUILD_DIR [WORK_DIR]
set -euo pipefail
build=$(cd "$1" && pwd)
work=${2:-$(mktemp -d)}
here=$(cd "$(dirname "$0")" && pwd)
python3 "$here/gen_parse_bench.py" "$work"
for f in nodes_1e4 nodes_1e5 eqs_2e5 sum_1e5; do
  "$build/bench/parse_bench" "$work/$f.lus"
  /usr/bin/time -f "  korval -y: %e s wall, %U s user, %S s sys, %M KB" \
    "$build/src/korval" "$work/$f.lus" main -y >/dev/null 2>"$work/$f.err" || true
  tail -n 1 "$work/$f.err"
done
