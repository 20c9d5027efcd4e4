#!/usr/bin/env bash
# Runs a libFuzzer target in rounds (storage is never given back inside
# one process): usage run_fuzz.sh FUZZER WORKDIR [TOTAL_RUNS] [RUNS_PER_ROUND]
# The corpus grows in WORKDIR/corpus. fuzz_front is seeded with every test
# and example program; fuzz_graphic with the drawings korval writes (-d,
# and -e -d) of those programs and the hand-made drawings of the tests (the
# korval beside the fuzzer writes them, or $KORVAL). A failing input stops
# the rounds and stays in WORKDIR.
set -euo pipefail
fuzzer=$(realpath "$1")
work=$2
total=${3:-1000000}
round=${4:-50000}
root=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$work/corpus" "$work/seeds"
case $(basename "$fuzzer") in
  fuzz_graphic)
    korval=${KORVAL:-$(dirname "$fuzzer")/../src/korval}
    n=0
    while read -r f; do
      node=$(head -n 1 "$f" | sed -n 's/^-- RUN: korval %s \([A-Za-z_][A-Za-z0-9_]*\).*/\1/p')
      case $f in
        */examples/*) node=$(basename "$f" .lus) ;;
        */golden/*) ;;
        *) node=main ;;
      esac
      [ -n "$node" ] || continue
      for e in "" -e; do
        # (the PostScript procedures before the marker are not read)
        (cd "$(dirname "$f")" && ASAN_OPTIONS=detect_leaks=0 "$korval" "$(basename "$f")" "$node" $e -d) \
          2>/dev/null | sed -n '/%I Idraw/,$p' >"$work/seeds/d$n$e.ps" || true
        [ -s "$work/seeds/d$n$e.ps" ] || rm -f "$work/seeds/d$n$e.ps"
      done
      n=$((n + 1))
    done < <(find "$root/tests" "$root/examples" -name '*.lus' | sort)
    cp "$root"/tests/golden/graphic/*.ps "$work/seeds/"
    # Most of what the reader does shows on drawings of a few objects.
    extra=(-max_len=2048 -detect_leaks=0)
    ;;
  *)
    extra=()
    find "$root/tests" "$root/examples" -name '*.lus' | while read -r f; do
      cp "$f" "$work/seeds/$(echo "${f#$root/}" | tr / _)"
    done
    ;;
esac
cd "$work"
done_runs=0
extra=("${extra[@]}")
while [ "$done_runs" -lt "$total" ]; do
  ASAN_OPTIONS=detect_leaks=0 nice "$fuzzer" -runs="$round" -jobs=1 -close_fd_mask=3 \
    -rss_limit_mb=4096 "${extra[@]}" corpus seeds >round.log 2>&1 || { tail -n 40 round.log fuzz-*.log; exit 1; }
  done_runs=$((done_runs + round))
  echo "runs: $done_runs, corpus: $(ls corpus | wc -l)"
done
