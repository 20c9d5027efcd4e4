#!/usr/bin/env bash
# Lays out korval's own C and C++ sources with clang-format (the style of
# .clang-format at the top): src/, tests/unit, tests/fuzz, bench/*.cpp and
# sample/. Neither data/ nor the generated parsers are touched.
#
#   tools/format.sh            rewrites the files in place
#   tools/format.sh --check    changes nothing; lists the files whose layout
#                              differs and exits 1 when there is one
#
# CLANG_FORMAT names the program (default: clang-format).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
clang_format=${CLANG_FORMAT:-clang-format}
check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) echo "usage: tools/format.sh [--check]" >&2; exit 2 ;;
esac
command -v "$clang_format" >/dev/null || { echo "format.sh: $clang_format is not installed" >&2; exit 2; }

files=()
while IFS= read -r -d '' f; do files+=("$f"); done < <(
  { find src tests/unit tests/fuzz sample -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.c' \) -print0
    find bench -maxdepth 1 -type f -name '*.cpp' -print0; } | sort -z)

if [ $check -eq 0 ]; then
  "$clang_format" -i --style=file "${files[@]}"
  exit 0
fi
# One run over all the files: each difference is reported as
# "FILE:LINE:COL: error: code should be clang-formatted".
report=$("$clang_format" --style=file --dry-run -Werror "${files[@]}" 2>&1) && status=0 || status=$?
if [ $status -ne 0 ]; then
  bad=$(printf '%s\n' "$report" | sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)
  if [ -z "$bad" ]; then
    printf '%s\n' "$report" >&2
  else
    printf 'not formatted: %s\n' $bad
  fi
  echo "format.sh: run tools/format.sh to lay these files out" >&2
  exit 1
fi
echo "format.sh: ${#files[@]} files formatted"
