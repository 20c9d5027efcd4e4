#!/usr/bin/env bash
# Runs the benchmark of the common services on a release build, and
# counts the write system calls of the writer when strace is there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$root" -B "$root/build-bench" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$root/build-bench" -j "$(nproc)" --target bench_foundation >/dev/null
out=$(mktemp)
"$root/build-bench/bench/bench_foundation" "$out"
if command -v strace >/dev/null; then
  writes=$(strace -f -e trace=write -c "$root/build-bench/bench/bench_foundation" "$out" 2>&1 >/dev/null |
    awk '$NF == "write" {print $4}')
  echo "write system calls for 1.1e7 words: ${writes:-?}"
fi
rm -f "$out"
