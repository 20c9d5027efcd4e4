#!/usr/bin/env bash
# Builds korval twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs the whole test suite on both.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
status=0
# The real consumers of korval's outputs, which the tests feed them to:
# C compilers, synthesis tools for BLIF, ghostscript for drawings, a Lisp
# reader for the board netlist, a VCD converter for waveforms.
need=()
for tool in cc:gcc clang:clang yosys:yosys berkeley-abc:berkeley-abc gs:ghostscript sbcl:sbcl \
    vcd2fst:gtkwave; do
  command -v "${tool%%:*}" >/dev/null || need+=("${tool#*:}")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >&2
  apt-get install -y -qq "${need[@]}" >&2
fi
"$root/tools/setup.sh" build
(cd "$root/build" && ctest -j "$jobs" --output-on-failure) || status=1
"$root/tools/setup.sh" build-asan -DKORVAL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest -j "$jobs" --output-on-failure) || status=1
exit $status
