#!/usr/bin/env bash
# Checks the layout of the sources (tools/format.sh --check), builds korval
# twice with warnings as errors and the net verifier on (plain, and with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs the whole test
# suite on both. A layout difference fails the run, after the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
status=0
# The real consumers of korval's outputs, which the tests feed them to:
# C compilers, synthesis tools for BLIF, ghostscript for drawings, a Lisp
# reader for the board netlist, a VCD converter for waveforms.
need=()
# clang-format checks the layout of the sources.
for tool in cc:gcc clang:clang yosys:yosys berkeley-abc:berkeley-abc gs:ghostscript sbcl:sbcl \
    vcd2fst:gtkwave clang-format:clang-format; do
  command -v "${tool%%:*}" >/dev/null || need+=("${tool#*:}")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >&2
  apt-get install -y -qq "${need[@]}" >&2
fi
"$root/tools/format.sh" --check || status=1
"$root/tools/setup.sh" build -DKORVAL_WERROR=ON -DKORVAL_VERIFY=ON
(cd "$root/build" && ctest -j "$jobs" --output-on-failure) || status=1
"$root/tools/setup.sh" build-asan -DKORVAL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug \
  -DKORVAL_WERROR=ON -DKORVAL_VERIFY=ON
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest -j "$jobs" --output-on-failure) || status=1
exit $status
