#!/usr/bin/env bash
# Compares what two korval binaries print for -l, -y and -t on every
# program under examples/ and tests/ (and under any further folders given).
#
#   compare_outputs.sh [--expand] OLD_KORVAL NEW_KORVAL [FOLDER...]
#
# With --expand the expanded texts are compared instead: -e -l, -e -E,
# -e -A -l (names with their expansion prefixes), -e -k -l and -e -t.
# -l and -y (with their error texts and exit statuses) must be identical.
# The -t dump names items by creation numbers, which move when fewer items
# are created: there every hexadecimal identity is renumbered by first
# appearance, and position wires (fields P=, and the wire lines that only
# such fields name) are left out on both sides before the comparison, which
# is made word by word (line breaks move with the lengths of identities).
set -u
opts=("-l" "-y" "-t")
if [ "${1:-}" = --expand ]; then
  opts=("-e -l" "-e -E" "-e -A -l" "-e -k -l" "-e -t")
  shift
fi
old=$(realpath "$1"); new=$(realpath "$2"); shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
folders=("$root/examples" "$root/tests" "$@")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Renumbers the identities of a -t dump and drops position wires.
normalize_t() {
  awk '
    function id(h) { if (!(h in map)) map[h] = ++n; return "#" map[h] }
    { lines[NR] = $0 }
    # A position wire is named by P= on a variable line; remember it.
    / Var "/ { for (i = 1; i <= NF; i++) if ($i ~ /^P=[0-9a-f]+$/) pos[substr($i, 3)] = 1 }
    END {
      skip = 0
      for (k = 1; k <= NR; k++) {
        line = lines[k]
        if (match(line, /^ *[0-9a-f]+ Wire /)) {
          split(line, f, " "); skip = (f[1] in pos)
        } else if (match(line, /^ *[0-9a-f]+ [A-Z]/)) skip = 0
        if (skip) continue
        gsub(/P=[0-9a-f]+/, "P=", line)
        out = ""
        while (match(line, /[0-9a-f][0-9a-f]+/)) {
          tok = substr(line, RSTART, RLENGTH)
          pre = substr(line, 1, RSTART - 1)
          c0 = substr(line, RSTART - 1, 1); c1 = substr(line, RSTART + RLENGTH, 1)
          if ((RSTART == 1 || c0 ~ /[ =:(]/) && (c1 == "" || c1 ~ /[ )]/)) tok = id(tok)
          out = out pre tok; line = substr(line, RSTART + RLENGTH)
        }
        print out line
      }
    }'
}

fails=0; count=0
while IFS= read -r f; do
  first=$(head -n 1 "$f")
  main=$(printf '%s\n' "$first" | sed -n 's/^-- RUN: korval %s \([A-Za-z_][A-Za-z0-9_]*\).*/\1/p')
  [ -z "$main" ] && main=$(printf '%s\n' "$first" | sed -n 's/^-- *\([A-Za-z_][A-Za-z0-9_]*\):.*/\1/p')
  if [ -z "$main" ] || ! grep -qE "^ *(node|function) +$main\\b" "$f"; then
    main=$(grep -oE '^ *(node|function) +[A-Za-z_][A-Za-z0-9_]*' "$f" | tail -n 1 | awk '{print $2}')
  fi
  [ -z "$main" ] && main=main
  dir=$(dirname "$f"); base=$(basename "$f")
  for opt in "${opts[@]}"; do
    for side in old new; do
      bin=$old; [ $side = new ] && bin=$new
      (cd "$dir" && timeout 120 "$bin" "$base" "$main" $opt >"$scratch/$side.out" 2>"$scratch/$side.err"
       echo "exit $?" >>"$scratch/$side.err")
      # The writer wraps lines by width, and identities of other lengths
      # move the breaks: the dumps are compared word by word.
      if [ "${opt##* }" = -t ]; then normalize_t <"$scratch/$side.out" | tr -d '\n' | sed 's/:/: /g' | tr -s ' ' '\n' >"$scratch/$side.n"; mv "$scratch/$side.n" "$scratch/$side.out"; fi
    done
    count=$((count + 1))
    if ! cmp -s "$scratch/old.out" "$scratch/new.out" || ! cmp -s "$scratch/old.err" "$scratch/new.err"; then
      fails=$((fails + 1))
      echo "DIFFERS: $f $main $opt"
      diff "$scratch/old.out" "$scratch/new.out" | head -n 6
      diff "$scratch/old.err" "$scratch/new.err" | head -n 4
    fi
  done
done < <(find "${folders[@]}" -name '*.lus' | sort)
echo "$count comparisons, $fails differ"
[ $fails -eq 0 ]
