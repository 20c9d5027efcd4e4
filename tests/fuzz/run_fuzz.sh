#!/usr/bin/env bash
# Runs the libFuzzer target in rounds (storage is never given back inside
# one process): usage run_fuzz.sh FUZZER WORKDIR [TOTAL_RUNS] [RUNS_PER_ROUND]
# The corpus grows in WORKDIR/corpus, seeded with every test and example
# program; a failing input stops the rounds and stays in WORKDIR.
set -euo pipefail
fuzzer=$(realpath "$1")
work=$2
total=${3:-1000000}
round=${4:-50000}
root=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$work/corpus" "$work/seeds"
find "$root/tests" "$root/examples" -name '*.lus' | while read -r f; do
  cp "$f" "$work/seeds/$(echo "${f#$root/}" | tr / _)"
done
cd "$work"
done_runs=0
while [ "$done_runs" -lt "$total" ]; do
  ASAN_OPTIONS=detect_leaks=0 nice "$fuzzer" -runs="$round" -jobs=1 -close_fd_mask=3 \
    -rss_limit_mb=4096 corpus seeds >round.log 2>&1 || { tail -n 40 round.log fuzz-*.log; exit 1; }
  done_runs=$((done_runs + round))
  echo "runs: $done_runs, corpus: $(ls corpus | wc -l)"
done
