#!/usr/bin/env python3
"""Model netlists of every test and example program that expands and
encodes with -h:

    model_check.py KORVAL SOURCE_DIR [--shard K/N]

1. The netlist passes the structural check of tests/blif/blif_check.py
   (one definition per declared signal, every signal read declared,
   brackets balanced, lines within 80 columns).
2. `-m -l` in one run writes, after the netlist, the same Lustre text as
   `-l` alone, except the lower-case "v" of the local names.

A program the encoding leaves with operators the Model language has no
cell for (error 16), with constants other than booleans and integers
(error 99), or that does not expand, is skipped. With --shard K/N only the programs whose index is K modulo N
are checked.
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "blif"))
import blif_check  # noqa: E402


def main_node(path):
    first = open(path).readline()
    m = re.match(r"-- RUN: korval %s (\S+)", first)
    if m:
        return m.group(1)
    m = re.match(r"-- (\w+):", first)
    if m and re.search(r"^node %s\b" % m.group(1), open(path).read(), re.M):
        return m.group(1)
    return "main"


def placement(path):
    m = re.search(r" -j (\S+)", open(path).readline())
    return ["-j", m.group(1)] if m else []


def run(korval, lus, args):
    return subprocess.run([korval, os.path.basename(lus), main_node(lus)] + placement(lus) + args,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                          cwd=os.path.dirname(lus))


def main():
    korval, src = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    shard, shards = (int(x) for x in sys.argv[4].split("/")) if sys.argv[3:4] == ["--shard"] else (0, 1)
    programs = []
    for top in ("tests", "examples"):
        for d, _, files in os.walk(os.path.join(src, top)):
            programs += [os.path.join(d, f) for f in files if f.endswith(".lus")]
    checked = skipped = 0
    with tempfile.TemporaryDirectory() as tmp:
        for index, lus in enumerate(sorted(programs)):
            if index % shards != shard:
                continue
            out = os.path.join(tmp, "%d.mdl" % checked)
            p = run(korval, lus, ["-e", "-h", "-m", "-o", out])
            if p.returncode != 0:
                refused = ("KorvalError 16 in OP::ModelPrint" in p.stderr or
                           "KorvalError 99 in Cte::ModelPrint" in p.stderr)
                if refused or run(korval, lus, ["-e", "-h", "-l"]).returncode:
                    skipped += 1
                else:
                    blif_check.fail("%s: -e -h -m failed: %s" % (lus, p.stderr.strip()))
                continue
            checked += 1
            blif_check.check_model(out)
            both = run(korval, lus, ["-e", "-h", "-m", "-l"])
            alone = run(korval, lus, ["-e", "-h", "-l"])
            if both.returncode or alone.returncode:
                blif_check.fail("%s: -m -l or -l failed" % lus)
                continue
            head, sep, lustre = both.stdout.partition("\nEndoffile\n\n")
            expected = re.sub(r"\bV(\d+)_", r"v\1_", alone.stdout.split("\n", 1)[1])
            if not sep or lustre != expected:
                blif_check.fail("%s: the Lustre text of -m -l differs from that of -l" % lus)
    print("%d netlists checked, %d programs skipped" % (checked, skipped))
    if checked == 0:
        blif_check.fail("no netlist written")
    if blif_check.failures:
        print("%d failure(s)" % len(blif_check.failures))
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
