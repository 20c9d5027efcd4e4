#!/usr/bin/env bash
# Round trip of one program through the Lustre printer, -l or -E:
#
#   roundtrip_statements.sh KORVAL FILE.lus MAIN OPTION
#
# korval FILE MAIN OPTION -o a.lus, then the same on a.lus (b.lus), must
# both succeed, and a.lus and b.lus must be the same text up to the
# numbering of the local names, the breaking of lines and the order of
# the declarations (below). The printer writes a local x as V<n>_x, and a local read back from printed text gets
# one more such prefix (V<m>_V<n>_x): every name with V<n>_ prefixes is
# renamed L<k>_x, k counting the distinct names in order of first
# appearance, so that the two texts must name their locals alike, in the
# same places. korval must accept FILE: a golden case whose program it
# refuses is listed in reprint_refused.txt and gets no round trip.
set -u -o pipefail
korval=$1
program=$2
main=$3
option=$4
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$(dirname "$program")"
if ! "$korval" "$(basename "$program")" "$main" "$option" -o "$scratch/a.lus" >/dev/null 2>"$scratch/err0"; then
  echo "--- korval refuses $program (a refused golden case belongs in reprint_refused.txt):"
  cat "$scratch/err0"
  exit 1
fi
cd "$scratch"
if ! "$korval" a.lus "$main" "$option" -o b.lus >/dev/null 2>err; then
  echo "--- korval does not accept its own output:"; cat err
  echo "--- the output was:"; cat a.lus
  exit 1
fi
# The declarations, one unit per node and per constant or type, sorted
# (the order in which nodes and declarations are printed follows the lists
# of the net, which the reading of printed text may build in another
# order); inside a unit one statement a line, without white space, the
# locals renumbered in order of first appearance within the unit (the
# banner goes to standard output, not to the -o file).
statements() {
  perl -e '
    local $/; my $t = <STDIN>; my @u; my $cur = ""; my $kw = "";
    my $flush = sub {
      if ($kw ne "") { push @u, map { "$kw $_;" } grep { /\S/ } split /;/, $cur }
      elsif ($cur =~ /\S/) { push @u, $cur }
      $cur = "";
    };
    for my $l (split /\n/, $t) {
      if ($l =~ /^(type|const)\b(.*)/) { $flush->(); $kw = $1; $cur = "$2\n"; next }
      if ($l =~ /^\w/ && $l !~ /^(returns|var|let|tel)\b/) { $flush->(); $kw = "" }
      $cur .= "$l\n";
    }
    $flush->();
    for (@u) {
      my %n; my $k = 0;
      s{\b((?:V[0-9]+_)+)(\w*)}{ $n{"$1$2"} ||= ++$k; "L" . $n{"$1$2"} . "_$2" }ge;
      s/\s+//g; s/;/;\n/g;
    }
    print join("\n", sort @u), "\n";' <"$1"
}
statements a.lus >a.st || exit 1
statements b.lus >b.st || exit 1
[ -s a.st ] || { echo "--- nothing printed"; exit 1; }
if ! cmp -s a.st b.st; then
  echo "--- the second printing differs from the first (locals renumbered):"
  diff a.st b.st | head -n 40
  exit 1
fi
echo "ok: $program $option"
