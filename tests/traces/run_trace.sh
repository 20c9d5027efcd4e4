#!/usr/bin/env bash
# Runs one trace case: the simulator korval writes for CASE.lus is compiled
# by several C compilers and dialects and run on CASE.in; its output must be
# CASE.expected (and its standard error CASE.stderr, or nothing), its exit
# status the number in CASE.status (or 0). The C functions of the nodes it
# calls (external nodes, functions, blocs) are those of CASE.extfcts.h.
#
#   run_trace.sh KORVAL CASE.lus [KORVAL OPTIONS]    (default options: -e -s)
#
# Compilers: gcc and clang in C99, gcc in C23 (c2x), and gcc and clang with
# the address and undefined-behaviour sanitizers; every compiler must be
# silent.
# The gcc build also writes a waveform (-vcd): read back by vcd_check.py, it
# holds the values of the output lines; two runs give the same file; and
# vcd2fst (GTKWave) accepts it, also with the locals (-vcd-all, run under
# the sanitizers).
# Exit status 77 (skipped) when this korval cannot expand (-e) yet.
set -u
script_dir=$(cd "$(dirname "$0")" && pwd)
korval=$1
case_file=$2
shift 2
opts=("$@")
[ ${#opts[@]} -eq 0 ] && opts=(-e -s)
dir=$(cd "$(dirname "$case_file")" && pwd)
base=$(basename "$case_file" .lus)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cp -r "$dir"/. "$scratch"/
cd "$scratch" || exit 2
[ -f "$base.extfcts.h" ] && cp "$base.extfcts.h" extfcts.h
want_status=0
[ -f "$base.status" ] && want_status=$(cat "$base.status")

if ! "$korval" "$base.lus" main "${opts[@]}" -o sim.c >korval.out 2>korval.err; then
  if grep -q "not available in this version of korval" korval.err; then
    echo "skipped: korval cannot run ${opts[*]} yet"
    exit 77
  fi
  echo "korval failed:"; cat korval.err; exit 1
fi

flags=(-Wall -Werror=implicit-function-declaration -Werror=implicit-int -Werror=return-type
       -Werror=format -Werror=uninitialized)
fail=0
run() {  # run LABEL COMPILER...
  local label=$1; shift
  if ! "$@" "${flags[@]}" sim.c -o "sim_$label" -lm >"cc_$label.err" 2>&1; then
    echo "--- $label: compilation failed"; head -n 40 "cc_$label.err"; fail=1; return
  fi
  if [ -s "cc_$label.err" ]; then
    echo "--- $label: the compiler is not silent"; head -n 40 "cc_$label.err"; fail=1
  fi
  "./sim_$label" <"$base.in" >"out_$label" 2>"err_$label"
  local status=$?
  if [ $status -ne "$want_status" ]; then
    echo "--- $label: exit status $status (expected $want_status)"; head "err_$label"; fail=1
  fi
  if ! cmp -s "$base.expected" "out_$label"; then
    echo "--- $label: output differs (expected vs actual)"
    diff -u "$base.expected" "out_$label" | head -n 40; fail=1
  fi
  local experr=/dev/null
  [ -f "$base.stderr" ] && experr="$base.stderr"
  if ! cmp -s "$experr" "err_$label"; then
    echo "--- $label: standard error differs (expected vs actual)"
    diff -u "$experr" "err_$label" | head -n 40; fail=1
  fi
}
have() { command -v "$1" >/dev/null 2>&1; }
run gcc99 gcc -std=c99
have clang && run clang99 clang -std=c99
run gcc23 gcc -std=c2x
run asan gcc -std=c99 -g -fsanitize=address,undefined -fno-sanitize-recover=all
have clang && run clang_asan clang -std=c99 -g -fsanitize=address,undefined -fno-sanitize-recover=all

# Waveforms (of runs that end normally).
if [ -x sim_gcc99 ] && [ -x sim_asan ] && [ "$want_status" -eq 0 ]; then
  ./sim_gcc99 -vcd a.vcd <"$base.in" >vcd_out 2>/dev/null
  ./sim_gcc99 -vcd b.vcd <"$base.in" >/dev/null 2>&1
  cmp -s a.vcd b.vcd || { echo "--- two runs give different waveforms"; fail=1; }
  cmp -s vcd_out out_gcc99 || { echo "--- -vcd changes the output lines"; fail=1; }
  python3 "$script_dir/vcd_check.py" a.vcd vcd_out || { echo "--- the waveform is not the output"; fail=1; }
  ./sim_asan -vcd all.vcd -vcd-all <"$base.in" >/dev/null 2>asan.err || {
    echo "--- -vcd-all under the sanitizers:"; head asan.err; fail=1; }
  if have vcd2fst; then
    for f in a.vcd all.vcd; do
      vcd2fst "$f" "$f.fst" >/dev/null 2>&1 || { echo "--- vcd2fst refuses $f"; fail=1; }
    done
  fi
fi
exit $fail
