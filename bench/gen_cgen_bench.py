#!/usr/bin/env python3
"""Programs for the C generator benchmark: a main node calling small nodes,
N equations in all once inlined, with memories, ->, if, clocks (when and
current) and shared values.

    gen_cgen_bench.py N OUT.lus [--flat]

With --flat the calls are written out in the main node and the clocks
replaced by memories (for a korval without -e).
"""
import sys


def main():
    n = int(sys.argv[1])
    out = sys.argv[2]
    flat = "--flat" in sys.argv[3:]
    # Each call of stage() gives 4 equations after inlining; the main node
    # adds 4 per stage.
    stages = max(1, n // 8)
    with open(out, "w") as f:
        f.write("node stage(a: int; c: bool) returns (y: int);\n"
                "var m: int; s: int;\n"
                "let\n"
                "  m = 0 -> pre a + 1;\n"
                "  s = if c then m else a * 2;\n"
                "  y = s - (0 -> pre s);\n"
                "tel\n\n")
        f.write("node main(a: int; c: bool) returns (o: int);\nvar\n")
        for i in range(stages):
            f.write(f"  x{i}, z{i}: int; k{i}: bool;\n")
            if flat:
                f.write(f"  m{i}, s{i}, y{i}: int;\n")
        f.write("let\n  x0 = a;\n  z0 = a;\n  k0 = c;\n")
        for i in range(1, stages):
            if flat:
                f.write(f"  m{i} = 0 -> pre x{i-1} + 1;\n"
                        f"  s{i} = if k{i-1} then m{i} else x{i-1} * 2;\n"
                        f"  y{i} = s{i} - (0 -> pre s{i});\n")
            call = f"y{i}" if flat else f"stage(x{i-1}, k{i-1})"
            f.write(f"  k{i} = not k{i-1};\n"
                    f"  x{i} = {call} + z{i-1};\n"
                    + (f"  z{i} = 0 -> if k{i-1} then x{i-1} + 1 else pre z{i};\n" if flat else
                       f"  z{i} = current ((x{i-1} + 1) when k{i-1});\n"))
        f.write(f"  o = x{stages-1} + z{stages-1};\ntel\n")


if __name__ == "__main__":
    main()
