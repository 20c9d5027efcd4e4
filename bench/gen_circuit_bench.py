#!/usr/bin/env python3
"""Boolean programs for the circuit benchmark: one node of N equations.

    gen_circuit_bench.py DIR N...

Writes DIR/circuit_N.lus for each N: eight inputs, N locals each defined
from earlier locals and inputs by and/or/xor/not/if/#/=/<, with pre and
arrows ("false -> pre", "true -> pre", general ones) reading any local,
and clocked parts (current (x when c)); four outputs at the end.
"""
import os
import random
import sys


def program(n):
    r = random.Random(n)
    ins = ["i%d" % k for k in range(8)]
    lines = ["node main(%s: bool) returns (o0, o1, o2, o3: bool);" % ", ".join(ins)]
    lines.append("var %s: bool;" % ", ".join("l%d" % k for k in range(n)))
    lines.append("let")

    def pick(k):
        if k == 0 or r.random() < 0.2:
            return r.choice(ins)
        return "l%d" % r.randint(max(0, k - 50), k - 1)

    for k in range(n):
        a, b, c = pick(k), pick(k), pick(k)
        later = "l%d" % r.randint(0, n - 1)
        kind = r.randint(0, 11)
        e = [
            "%s and %s" % (a, b),
            "%s or not %s" % (a, b),
            "%s xor %s" % (a, b),
            "if %s then %s else %s" % (a, b, c),
            "#(%s, %s, %s)" % (a, b, c),
            "(%s = %s) or (%s < %s)" % (a, b, b, c),
            "false -> pre %s" % later,
            "true -> pre (%s and %s)" % (a, later),
            "%s -> (%s or pre %s)" % (a, b, later),
            "current (%s when %s)" % (a, b),
            "pre %s" % later,
            "%s => %s" % (a, b),
        ][kind]
        lines.append("  l%d = %s;" % (k, e))
    for k in range(4):
        lines.append("  o%d = l%d;" % (k, n - 1 - k))
    lines.append("tel")
    return "\n".join(lines) + "\n"


def main():
    d = sys.argv[1]
    for a in sys.argv[2:]:
        n = int(a)
        with open(os.path.join(d, "circuit_%d.lus" % n), "w") as f:
            f.write(program(n))


if __name__ == "__main__":
    main()
