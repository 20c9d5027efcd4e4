#!/usr/bin/env bash
# Checks that two korval binaries behave the same on every example and test
# program for every output option: standard output, standard error, exit
# status and the file written with -o must be byte-identical.
#
#   tools/compare_all.sh OLD_KORVAL NEW_KORVAL [FOLDER...]
#
# Every program is run from its own folder (so the names printed are the
# same), with the main node its first line names, for at most 20 seconds.
# Prints one line per difference and a summary; exits 1 when anything
# differs. JOBS (default: the number of cores) programs are compared at once.
# COMPARE_OPTS="-e -l,-e -s" compares those option sets (comma-separated)
# instead of the full list.
set -u
old=$(realpath "$1"); new=$(realpath "$2"); shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
folders=("$root/examples" "$root/tests" "$@")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export old new root scratch

compare_program() {
  local f=$1 first main dir base plc o rc k side out count=0 fails=0
  local opts=(
    "-l" "-E" "-t" "-y" "-v" "-e -l" "-e -E" "-e -t" "-e -A -l" "-e -k -l" "-e -x -l" "-e -z -l"
    "-e -O -l" "-e -C -l" "-e -I -l" "-e -L -l" "-e -r -l" "-e -u -l" "-e -v -l" "-e -k -v -l"
    "-e -s" "-e -c" "-s" "-e -v -s" "-e -b" "-e -p -b" "-e -h -b" "-p -b" "-e -m" "-e -p -m"
    "-e -p -0" "-e -h -9" "-e -p -1 CHIP CK -R top" "-d" "-e -d" "-e -d -K" "-e -a -l"
  )
  [ -n "${COMPARE_OPTS:-}" ] && IFS=, read -r -a opts <<<"$COMPARE_OPTS"
  first=$(head -n 1 "$f")
  main=$(printf '%s\n' "$first" | sed -n 's/^-- RUN: korval %s \([A-Za-z_][A-Za-z0-9_]*\).*/\1/p')
  [ -z "$main" ] && main=$(printf '%s\n' "$first" | sed -n 's/^-- *\([A-Za-z_][A-Za-z0-9_]*\):.*/\1/p')
  [ -z "$main" ] && return 0
  dir=$(dirname "$f"); base=$(basename "$f")
  plc=""
  [ -f "${f%.lus}.plc" ] && plc="-j $(basename "${f%.lus}.plc")"
  local work=$scratch/$BASHPID
  for o in "${opts[@]}"; do
    o="$o $plc"
    rm -rf "$work"
    for side in a b; do
      k=$old; [ $side = b ] && k=$new
      out=$work/$side; mkdir -p "$out"
      rc=0
      # (the alias file of -a is written in the program's folder: one such run at a time)
      if [[ " $o " == *" -a "* ]]; then
        (flock 9; cd "$dir" || exit 99
          DATADIR="$root/data" timeout 20 "$k" "$base" "$main" $o -o "$out/o"; rc=$?
          [ -f "$main.ali" ] && mv "$main.ali" "$out/ali"; exit $rc) 9>"$scratch/ali.lock" \
          >"$out/stdout" 2>"$out/stderr" </dev/null || rc=$?
      else
        (cd "$dir" && DATADIR="$root/data" timeout 20 "$k" "$base" "$main" $o -o "$out/o") \
          >"$out/stdout" 2>"$out/stderr" </dev/null || rc=$?
      fi
      echo "$rc" >"$out/rc"
      rm -f "$out"/.o.korval-*   # left by a run stopped by the time limit
      sed -i "s#$out#OUT#g" "$out/stdout" "$out/stderr"
    done
    count=$((count + 1))
    if ! diff -r -q "$work/a" "$work/b" >/dev/null; then
      fails=$((fails + 1))
      echo "DIFFER: ${f#$root/} $main $o"
      diff -r "$work/a" "$work/b" | head -n 8 | sed 's/^/    /'
    fi
  done
  rm -rf "$work"
  echo "COUNT $count $fails"
}
export -f compare_program

find "${folders[@]}" -name '*.lus' | sort |
  xargs -P "${JOBS:-$(nproc)}" -I{} bash -c 'compare_program "$1"' _ {} >"$scratch/log"
grep -v '^COUNT ' "$scratch/log"
awk '/^COUNT /{c += $2; d += $3} END {printf "compare_all: %d runs, %d differ\n", c, d; exit d > 0}' \
  "$scratch/log"
