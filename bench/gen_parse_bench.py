#!/usr/bin/env python3
"""Writes the parser benchmark programs into a folder.

  gen_parse_bench.py OUTDIR

  nodes_1e4.lus   10^4 small nodes (each with locals, a call and operators)
  nodes_1e5.lus   10^5 such nodes
  eqs_2e5.lus     one node with 2*10^5 equations
  sum_1e5.lus     one equation a + a + ... + a of 10^5 terms
"""
import os
import sys


def node(i):
    return (
        f"node n{i}(a: int; b: bool) returns (x: int; y: bool);\n"
        f"var t: int; u: int ^ 4;\n"
        f"let\n"
        f"  t = if b then a + {i} else pre a * 2;\n"
        f"  u = [t, t + 1, t - 1, 0];\n"
        f"  x = 0 -> pre t + u[2];\n"
        f"  y = not b or (a > {i % 97}) and x <> t;\n"
        f"tel\n\n"
    )


def write(path, chunks):
    with open(path, "w") as f:
        for c in chunks:
            f.write(c)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    write(os.path.join(out, "nodes_1e4.lus"), (node(i) for i in range(10**4)))
    write(os.path.join(out, "nodes_1e5.lus"), (node(i) for i in range(10**5)))

    def eqs():
        n = 2 * 10**5
        yield "node main(a: int) returns (x: int);\nvar\n"
        for i in range(n):
            yield f"  v{i}: int;\n"
        yield "let\n  v0 = a;\n"
        for i in range(1, n):
            yield f"  v{i} = v{i - 1} + {i % 10};\n"
        yield f"  x = v{n - 1};\ntel\n"

    write(os.path.join(out, "eqs_2e5.lus"), eqs())

    def long_sum():
        yield "node main(a: int) returns (x: int);\nlet\n  x = a"
        for i in range(1, 10**5):
            yield " + a" if i % 16 else " + a\n   "
        yield ";\ntel\n"

    write(os.path.join(out, "sum_1e5.lus"), long_sum())


if __name__ == "__main__":
    main()
