#!/usr/bin/env bash
# Output files are never lost: a failing run keeps an existing -o file (and
# alias file) byte for byte and leaves no temporary file behind; -o naming
# an input or another output of the run is refused; a failed write is
# status 1; a run killed by a signal leaves no temporary file; a root name
# that is not a C identifier is refused; a successful run replaces the
# file and keeps its permissions.
set -u
korval=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
fail() { echo "FAIL: $*"; cat err 2>/dev/null; exit 1; }
cat >main.lus <<'LUS'
include "lib.lus"
node main(a: bool) returns (b: bool);
let
  b = id(a);
tel
node imain(a: int) returns (b: int);
let
  b = a + 1;
tel
node cmain(const n: int; a: bool) returns (b: bool);
let
  b = a;
tel
LUS
cat >lib.lus <<'LUS'
node id(x: bool) returns (y: bool);
let
  y = x;
tel
LUS
cp main.lus main.orig
cp lib.lus lib.orig
keep() {  # keep FILE: FILE still holds "previous contents"
  [ "$(cat "$1")" = "previous contents" ] || fail "$1 changed"
  [ -z "$(ls -A | grep korval-)" ] || fail "temporary file left: $(ls -A | grep korval-)"
}
echo "previous contents" >out.lus

# An unknown option, a writer that fails after -l was printed (BLIF of an
# integer sum), a missing main node: status 1, out.lus untouched.
for args in "main -o out.lus -l -Q" "imain -o out.lus -l -b" "nomain -o out.lus -l"; do
  "$korval" main.lus $args >/dev/null 2>err && fail "$args succeeded"
  keep out.lus
done

# The alias file of a failing run stays as it was.
echo "previous contents" >cmain.ali
"$korval" main.lus cmain -e -a -o out.lus -l >/dev/null 2>err && fail "-e -a succeeded"
grep -q "KorvalError 798" err || fail "-e -a: not the expansion error"
keep cmain.ali
keep out.lus

# -o naming the input or one of its includes.
for target in main.lus ./lib.lus; do
  "$korval" main.lus main -l -o $target >/dev/null 2>err
  [ $? -eq 1 ] || fail "-o $target: status"
  grep -q "Output file $target is an input file" err || fail "-o $target: message"
  cmp -s main.lus main.orig && cmp -s lib.lus lib.orig || fail "-o $target: input changed"
done

# -o naming the alias file, new or existing, by any path: refused, the
# alias file as it was.
for target in main.ali ./main.ali ../$(basename "$tmp")/main.ali; do
  rm -f main.ali
  "$korval" main.lus main -e -a -l -o $target >/dev/null 2>err
  [ $? -eq 1 ] && grep -q "KorvalError 962" err &&
    grep -q "Output file $target is already an output of this run" err || fail "-o $target"
  [ ! -e main.ali ] || fail "-o $target: alias file written"
  echo "previous contents" >main.ali
  "$korval" main.lus main -e -a -l -o $target >/dev/null 2>err && fail "-o $target succeeded"
  keep main.ali
done

# -R: the root name starts the C function's name.
for root in "a b" "9a" "a-b"; do
  "$korval" main.lus main -e -c -R "$root" -o step.c >/dev/null 2>err
  [ $? -eq 1 ] && grep -q "Root name $root is not a C identifier" err || fail "-R '$root'"
  [ ! -e step.c ] && [ ! -e step.h ] || fail "-R '$root': C written"
done
"$korval" main.lus main -e -c -R _r2 -o step.c >/dev/null 2>err || fail "-R _r2"
grep -q "void _r2__main (bool a, bool\* b)" step.h || fail "-R _r2: function name"
rm -f step.c step.h

# SIGTERM or SIGHUP while the output is written: the temporary
# file goes with the run. The program is long enough for the writing to be
# seen; the signal is sent as soon as the temporary file appears (SIGINT
# is ignored by a job that a script starts in the background).
awk 'BEGIN {
  n = 300000
  print "node big(a: int) returns (b: int);"
  printf "var x0"; for (i = 1; i < n; i++) printf ", x%d", i; print ": int;"
  print "let x0 = a;"
  for (i = 1; i < n; i++) printf "x%d = x%d + 1;\n", i, i - 1
  printf "b = x%d; tel\n", n - 1
}' >big.lus
for sig in TERM HUP; do
  "$korval" big.lus big -l -o big_out.lus >/dev/null 2>err &
  pid=$!
  seen=0
  for _ in $(seq 1 5000); do
    if ls -A | grep -q '^\.big_out\.lus\.korval-'; then
      seen=1
      kill -$sig $pid
      break
    fi
    sleep 0.002
  done
  wait $pid
  status=$?
  [ $seen -eq 1 ] || fail "SIG$sig: no temporary file seen"
  [ $status -eq $((128 + $(kill -l $sig))) ] || fail "SIG$sig: status $status"
  [ -z "$(ls -A | grep korval-)" ] || fail "SIG$sig: temporary file left"
  [ ! -e big_out.lus ] || fail "SIG$sig: output written"
done

# A directory, a full device, standard output on a full device.
mkdir dir
"$korval" main.lus main -l -o dir >/dev/null 2>err
[ $? -eq 1 ] && grep -q "Can't open output file" err || fail "-o dir"
"$korval" main.lus main -l -o /dev/full >/dev/null 2>err
[ $? -eq 1 ] && grep -q "Can't write output file /dev/full" err || fail "-o /dev/full"
"$korval" main.lus main -l >/dev/full 2>err
[ $? -eq 1 ] && grep -q "Can't write standard output" err || fail ">/dev/full"

# Success: the file is replaced, its permissions kept; a new file is
# made with the usual permissions; a device is written in place.
chmod 640 out.lus
"$korval" main.lus main -l -o out.lus >/dev/null 2>err || fail "success run"
grep -q "^node main" out.lus || fail "out.lus not written"
[ "$(stat -c %a out.lus)" = 640 ] || fail "permissions $(stat -c %a out.lus)"
(umask 022; "$korval" main.lus main -l -o new.lus >/dev/null 2>err) || fail "new file"
[ "$(stat -c %a new.lus)" = 644 ] || fail "new file permissions $(stat -c %a new.lus)"
"$korval" main.lus main -l -o /dev/stdout 2>err | grep -q "^node main" || fail "/dev/stdout"
[ -z "$(ls -A | grep korval-)" ] || fail "temporary file left"
echo ok
