#!/usr/bin/env bash
# Rewrites the expected results of golden cases from the current korval and
# prints the diff applied, to be read before committing it.
#
#   tools/bless.sh [-b BUILD_DIR] NAME...
#
# NAME is a case as ctest names it without "golden." (build/const_loop) or
# the path of its .lus file. The korval of BUILD_DIR (default: build) runs.
# The same from ctest:  KORVAL_BLESS=1 ctest -R 'golden\.build/const_loop$'
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
if [ "${1:-}" = -b ]; then build=$(cd "$2" && pwd); shift 2; fi
[ $# -gt 0 ] || { echo "usage: tools/bless.sh [-b BUILD_DIR] NAME..." >&2; exit 2; }
korval=$build/src/korval
[ -x "$korval" ] || { echo "bless.sh: no korval in $build (build it first)" >&2; exit 2; }
status=0
for name in "$@"; do
  case "$name" in
    *.lus) lus=$(cd "$(dirname "$name")" && pwd)/$(basename "$name") ;;
    *) lus=$root/tests/golden/${name#golden.}.lus ;;
  esac
  if [ ! -f "$lus" ]; then echo "bless.sh: no golden case $name ($lus)" >&2; status=2; continue; fi
  KORVAL_BLESS=1 bash "$root/tests/golden/run_golden.sh" "$korval" "$lus"
done
exit $status
