#!/usr/bin/env python3
"""Programs for the static-recursion benchmark (run_static_bench.sh).

    gen_static_bench.py delay N > F.lus   a delay line of N `pre`, written as
                                          a node that calls itself on N - 1
    gen_static_bench.py sum N   > F.lus   the sum of the N elements of an
                                          array, by halving
"""
import sys


def delay(n):
    return ("node delay(const n: int; x: int) returns (y: int);\n"
            "let\n"
            "  y = with n = 0 then x else 0 -> pre delay(n - 1, x);\n"
            "tel\n\n"
            "node main(x: int) returns (y: int);\n"
            "let\n"
            "  y = delay(%d, x);\n"
            "tel\n" % n)


def sum_(n):
    return ("node sum(const n: int; a: int^n) returns (s: int);\n"
            "let\n"
            "  s = with n = 1 then a[0]\n"
            "      else sum(n div 2, a[0 .. n div 2 - 1]) + sum(n - n div 2, a[n div 2 .. n - 1]);\n"
            "tel\n\n"
            "node main(v: int^%d) returns (s: int);\n"
            "let\n"
            "  s = sum(%d, v);\n"
            "tel\n" % (n, n))


if __name__ == "__main__":
    shape, size = sys.argv[1], int(sys.argv[2])
    sys.stdout.write({"delay": delay, "sum": sum_}[shape](size))
