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
# are created: there identities may be renumbered one to one, and position
# wires are left out on both sides (see same_t).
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

# Compares two -t dumps. The dump is wrapped at 80 columns, so line breaks
# move with the width of the identities: both sides are read as one stream
# of words (split at blanks and at ":", "=", "(" and ")"). Position wires
# (the identities after P=, and the records of those wires) are left out on
# both sides; the rest must match word by word, except that words which
# differ must both be hexadecimal identities renumbered one to one.
same_t() {
  python3 - "$1" "$2" <<'PY'
import re, sys
KINDS = {"Wire", "Var", "Op", "Cte", "Type", "Call", "Net", "Assert", "outel"}
HEX = re.compile(r"^[0-9a-f]+$")
def words(path):
    text = open(path, errors="replace").read()
    text = re.sub(r"([0-9a-f])(Assert)", r"\1 \2", text)
    return [w for w in re.split(r"\s+|([:=()])", text) if w]
def load(path):
    w = words(path)
    pos = {w[i + 2] for i in range(len(w) - 2) if w[i] == "P" and w[i + 1] == "="}
    pos.discard("0")
    start = lambda j: j + 1 < len(w) and ((HEX.match(w[j]) and w[j + 1] in KINDS) or w[j] == "no")
    out, i = [], 0
    while i < len(w):
        if i + 1 < len(w) and w[i] in pos and w[i + 1] == "Wire":
            i += 2
            while i < len(w) and not start(i):
                i += 1
            continue
        if w[i] == "P" and i + 2 < len(w) and w[i + 1] == "=":
            out += ["P", "="]
            i += 3
            continue
        out.append(w[i])
        i += 1
    return out
a, b = load(sys.argv[1]), load(sys.argv[2])
fwd, back = {}, {}
def bad(i, why):
    print(f"  word {i}: {why}\n  < {' '.join(a[max(0, i - 12):i + 6])}\n  > {' '.join(b[max(0, i - 12):i + 6])}")
    sys.exit(1)
for i, (u, v) in enumerate(zip(a, b)):
    if u == v:
        continue
    if not (HEX.match(u) and HEX.match(v)):
        bad(i, f"{u} against {v}")
    if fwd.setdefault(u, v) != v or back.setdefault(v, u) != u:
        bad(i, f"identity {u} renumbered twice")
if len(a) != len(b):
    bad(min(len(a), len(b)), f"{len(a)} words against {len(b)}")
PY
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
    done
    count=$((count + 1))
    if [ "${opt##* }" = -t ]; then
      same_t "$scratch/old.out" "$scratch/new.out" >"$scratch/why" && cmp -s "$scratch/old.err" "$scratch/new.err" && continue
    elif cmp -s "$scratch/old.out" "$scratch/new.out" && cmp -s "$scratch/old.err" "$scratch/new.err"; then
      continue
    else
      diff "$scratch/old.out" "$scratch/new.out" | head -n 6 >"$scratch/why"
    fi
    fails=$((fails + 1))
    echo "DIFFERS: $f $main $opt"
    cat "$scratch/why"
    diff "$scratch/old.err" "$scratch/new.err" | head -n 4
  done
done < <(find "${folders[@]}" -name '*.lus' | sort)
echo "$count comparisons, $fails differ"
[ $fails -eq 0 ]
