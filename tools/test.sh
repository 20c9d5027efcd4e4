#!/usr/bin/env bash
# Builds korval twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs the whole test suite on both.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
status=0
"$root/tools/setup.sh" build
(cd "$root/build" && ctest -j "$jobs" --output-on-failure) || status=1
"$root/tools/setup.sh" build-asan -DKORVAL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest -j "$jobs" --output-on-failure) || status=1
exit $status
