#!/usr/bin/env python3
"""Two programs simulated side by side by their C simulators.

    csim_compare.py KORVAL A.lus NODE_A B.lus NODE_B [--cycles N] [--seed S]

Each program is compiled to a simulator (korval -e -s, then gcc) and run
on the same pseudo-random values of its inputs, matched by name (a
clocked input is given in the cycles where its clock chain is true): both
must have the same inputs and outputs (by name, in any order) and write
the same outputs at every cycle. Exit status 0 when they do.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from all_programs import c_interface, input_trace, input_values  # noqa: E402


def simulator(korval, lus, node, tmp, tag):
    sim = os.path.join(tmp, tag + ".c")
    p = subprocess.run([korval, os.path.basename(lus), node, "-e", "-s", "-o", sim], cwd=os.path.dirname(lus) or ".",
                       stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, errors="replace")
    if p.returncode != 0:
        sys.exit("korval -e -s on %s: status %d\n%s" % (lus, p.returncode, p.stderr))
    exe = os.path.join(tmp, tag)
    p = subprocess.run(["gcc", "-std=c99", "-w", sim, "-o", exe, "-lm"], stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, text=True)
    if p.returncode != 0:
        sys.exit("gcc on the simulator of %s:\n%s" % (lus, p.stdout[-1500:]))
    reads, outputs = c_interface(open(sim).read())
    return exe, reads, outputs


def main():
    args = sys.argv[1:]
    korval = os.path.abspath(args[0])
    cycles = int(args[args.index("--cycles") + 1]) if "--cycles" in args else 30
    seed = int(args[args.index("--seed") + 1]) if "--seed" in args else 20261216
    progs = [(os.path.abspath(args[1]), args[2]), (os.path.abspath(args[3]), args[4])]
    with tempfile.TemporaryDirectory() as tmp:
        sims = [simulator(korval, lus, node, tmp, "sim%d" % k) for k, (lus, node) in enumerate(progs)]
        (_, reads_a, outs_a), (_, reads_b, outs_b) = sims
        if sorted(r[:2] for r in reads_a) != sorted(r[:2] for r in reads_b):
            sys.exit("the inputs differ: %s / %s" % (reads_a, reads_b))
        if sorted(outs_a) != sorted(outs_b):
            sys.exit("the outputs differ: %s / %s" % (outs_a, outs_b))
        values = input_values(reads_a, cycles, seed)
        traces = []
        for exe, reads, outs in sims:
            text, why = input_trace(reads, values)
            if text is None:
                sys.exit(why)
            p = subprocess.run([exe], input=text, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                               timeout=60)
            if p.returncode != 0:
                sys.exit("%s: status %d\n%s" % (exe, p.returncode, p.stderr[-800:]))
            traces.append([dict(zip(outs, ln.split())) for ln in p.stdout.split("\n")[:-1]])
        if len(traces[0]) != cycles or len(traces[1]) != cycles:
            sys.exit("%d and %d lines for %d cycles" % (len(traces[0]), len(traces[1]), cycles))
        for k, (a, b) in enumerate(zip(*traces), 1):
            if a != b:
                sys.exit("cycle %d: %s writes %s, %s writes %s" % (k, progs[0][0], a, progs[1][0], b))
    print("same outputs over %d cycles" % cycles)


if __name__ == "__main__":
    main()
