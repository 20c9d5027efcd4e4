#!/usr/bin/env python3
"""Writes the programs of the front-end speed benchmark into a folder.

  gen_speed_bench.py OUTDIR N [N...]

For every N (a number of equations) three shapes:
  nodes_N.lus  N/3 small nodes of three equations each (main node: main)
  eqs_N.lus    one node main of N equations over locals named Var_123456
  sum_N.lus    one equation x = a + a + ... of N terms (16 terms a line)
"""
import os
import sys


def nodes(n):
    k = max(1, n // 3)
    for i in range(k - 1):
        yield (f"node n{i}(a: int; b: bool) returns (x: int; y: bool; z: int);\n"
               f"let\n  x = a + {i % 1000};\n  y = b and (a > {i % 97});\n  z = 0 -> pre x;\ntel\n\n")
    yield ("node main(a: int; b: bool) returns (x: int; y: bool; z: int);\n"
           "let\n  x = a + 1;\n  y = b and (a > 2);\n  z = 0 -> pre x;\ntel\n")


def eqs(n):
    base = 100000
    yield "node main(a: int) returns (x: int);\nvar\n"
    for i in range(n):
        yield f"  Var_{base + i}: int;\n"
    yield f"let\n  Var_{base} = a;\n"
    for i in range(1, n):
        yield f"  Var_{base + i} = Var_{base + i - 1} + {i % 10};\n"
    yield f"  x = Var_{base + n - 1};\ntel\n"


def long_sum(n):
    yield "node main(a: int) returns (x: int);\nlet\n  x = a"
    for i in range(1, n):
        yield " + a" if i % 16 else " + a\n   "
    yield ";\ntel\n"


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for n in (int(float(a)) for a in sys.argv[2:]):
        for name, gen in (("nodes", nodes), ("eqs", eqs), ("sum", long_sum)):
            path = os.path.join(out, f"{name}_{n}.lus")
            if os.path.exists(path):
                continue
            with open(path, "w") as f:
                buf = []
                for chunk in gen(n):
                    buf.append(chunk)
                    if len(buf) >= 4096:
                        f.write("".join(buf))
                        buf = []
                f.write("".join(buf))


if __name__ == "__main__":
    main()
