#!/usr/bin/env python3
"""Programs for the expansion benchmark (run_expand_bench.sh).

    gen_expand_bench.py calls N    > F.lus   main with N calls of one small node
    gen_expand_bench.py doubling L > F.lus   L levels, each node calling the
                                             one below twice (2^L copies)
"""
import sys


def calls(n):
    out = ["node inc(a, b: int) returns (s: int);",
           "var t: int;",
           "let",
           "  t = a + b;",
           "  s = 0 -> pre t + a;",
           "tel",
           "",
           "node main(x: int) returns (o: int);",
           "var " + "; ".join("v%d: int" % i for i in range(n)) + ";",
           "let",
           "  v0 = inc(x, x);"]
    for i in range(1, n):
        out.append("  v%d = inc(v%d, x);" % (i, i - 1))
    out.append("  o = v%d;" % (n - 1))
    out.append("tel")
    return "\n".join(out) + "\n"


def doubling(levels):
    out = ["node n0(a: int) returns (s: int);",
           "let",
           "  s = 0 -> pre s + a;",
           "tel",
           ""]
    for k in range(1, levels + 1):
        out += ["node n%d(a: int) returns (s: int);" % k,
                "var l, r: int;",
                "let",
                "  l = n%d(a);" % (k - 1),
                "  r = n%d(l + 1);" % (k - 1),
                "  s = l + r;",
                "tel",
                ""]
    out += ["node main(x: int) returns (o: int);",
            "let",
            "  o = n%d(x);" % levels,
            "tel"]
    return "\n".join(out) + "\n"


if __name__ == "__main__":
    shape, size = sys.argv[1], int(sys.argv[2])
    sys.stdout.write({"calls": calls, "doubling": doubling}[shape](size))
