#!/usr/bin/env python3
"""Writes the whole-pipeline scaling programs into a folder, each shape at
two sizes ten times apart (N = 10^4 and 10^5 by default).

  gen_scale_bench.py OUTDIR [N1 N2 ...]

Every file is SHAPE_N.lus with a node `main`:

  calls     N small nodes, each calling two earlier ones
  locals    one node with N independent locals and equations
  chain     one node with the chain x1 = x0 + 1; x2 = x1 + 1; ...
  suml      one expression of N terms nested to the left: (a + a) + (a + a) ...
  sumr      one expression of N terms: blocks of 100 terms nested to the
            right with parentheses, added together (the parser refuses a
            nesting deeper than its stack of 1000 entries)
  tuples    a call with N/2 outputs on a left list, and a tuple of N/2
            values on a left list
  wide      an array and a call reading N/2 names each, and an array of N/2
            copies of one name, the names merged with others by x = y
  decls     N/2 constants and N/2 types, each defined from the one before
            (constants written last first)
  deep      a call chain of N nodes (node k calls node k-1)
  elems     an array of N elements, one element equation each
  pragmas   N locals with a pragma each, and N assertions
  nested    N/10 types, each a structure of the one before and an int
            (type A_1 = [int, int]; type A_i = [A_{i-1}, int])
  places    N/2 small nodes and a node with N/2 locals and an array of N/2,
            all placed by places_N.plc (read with -j)
"""
import os
import sys

RDEPTH = 100


def calls(n):
    yield "node n0(a: int; b: bool) returns (x: int);\nlet\n  x = if b then a else - a;\ntel\n\n"
    for i in range(1, n):
        j, k = (i - 1), (i * 7919) % i
        yield (
            f"node n{i}(a: int; b: bool) returns (x: int);\n"
            f"var t: int;\n"
            f"let\n"
            f"  t = n{j}(a + {i % 13}, b);\n"
            f"  x = 0 -> pre t + n{k}(t, not b);\n"
            f"tel\n\n"
        )
    yield "node main(a: int; b: bool) returns (x: int);\nlet\n"
    yield f"  x = n{n - 1}(a, b) + n{n // 2}(a, b);\ntel\n"


def locals_(n):
    yield "node main(a: int) returns (x: int);\nvar\n"
    for i in range(n):
        yield f"  v{i}: int;\n"
    yield "let\n"
    for i in range(n):
        yield f"  v{i} = a * {i % 17} + {i};\n"
    yield f"  x = v{n - 1};\ntel\n"


def chain(n):
    yield "node main(x0: int) returns (y: int);\nvar\n"
    for i in range(1, n + 1):
        yield f"  x{i}: int;\n"
    yield "let\n"
    for i in range(1, n + 1):
        yield f"  x{i} = x{i - 1} + 1;\n"
    yield f"  y = x{n};\ntel\n"


def suml(n):
    # (a + a) + (a + a) + ...: the sums are nested to the left.
    yield "node main(a: int) returns (x: int);\nlet\n  x = (a + a)"
    for i in range(1, n // 2):
        yield " + (a + a)" if i % 8 else " + (a + a)\n   "
    yield ";\ntel\n"


def sumr(n):
    # Blocks a + (a + (... + a)) of RDEPTH terms nested to the right, added
    # together: the parser's stack (1000 entries) refuses deeper nesting.
    yield "node main(a: int) returns (x: int);\nlet\n  x = "
    for b in range(n // RDEPTH):
        yield "\n   + " if b else ""
        yield "a + (" * (RDEPTH - 1) + "a" + ")" * (RDEPTH - 1)
    yield ";\ntel\n"


def tuples(n):
    h = n // 2
    outs = "; ".join(f"o{i}: int" for i in range(h))
    yield f"node f(a: int) returns ({outs});\nlet\n"
    for i in range(h):
        yield f"  o{i} = a + {i};\n"
    yield "tel\n\n"
    yield "node main(a: int) returns (x: int);\nvar\n"
    for i in range(h):
        yield f"  p{i}, q{i}: int;\n"
    yield "let\n  (" + ", ".join(f"p{i}" for i in range(h)) + ") = f(a);\n"
    yield "  (" + ", ".join(f"q{i}" for i in range(h)) + ") = ("
    yield ", ".join(f"a + {i}" for i in range(h)) + ");\n"
    yield f"  x = p{h - 1} + q{h - 1};\ntel\n"


def wide(n):
    # Wide gates reading names that are then merged with other names by
    # equations v = u: an array and a call of N/2 names each, and an array
    # of N/2 copies of one name.
    h = n // 2
    yield "node g(" + "; ".join(f"i{i}: int" for i in range(h)) + ") returns (y: int);\n"
    yield f"let\n  y = i0 + i{h - 1};\ntel\n\n"
    yield f"node main(a: int) returns (x: int ^ {h}; y: int; z: int ^ {h});\nvar b, c: int;\n"
    for i in range(h):
        yield f"  u{i}, v{i}: int;\n"
    names = ", ".join(f"u{i}" for i in range(h))
    yield f"let\n  x = [{names}];\n  y = g({names});\n"
    yield "  z = [" + ", ".join("b" for i in range(h)) + "];\n  c = b;\n  b = a;\n"
    for i in range(h):
        yield f"  v{i} = u{i};\n  u{i} = a + {i};\n"
    yield "tel\n"


def decls(n):
    h = n // 2
    for i in reversed(range(1, h)):
        yield f"const c{i} = c{i - 1} + 1;\n"
    yield "const c0 = 0;\ntype t0 = int;\n"
    for i in range(1, h):
        yield f"type t{i} = t{i - 1};\n"
    yield f"node main(a: t{h - 1}) returns (x: t{h - 1});\nlet\n  x = a + c{h - 1};\ntel\n"


def deep(n):
    yield "node n0(a: int) returns (x: int);\nlet\n  x = a;\ntel\n\n"
    for i in range(1, n):
        yield f"node n{i}(a: int) returns (x: int);\nlet\n  x = n{i - 1}(a) + 1;\ntel\n\n"
    yield f"node main(a: int) returns (x: int);\nlet\n  x = n{n - 1}(a);\ntel\n"


def elems(n):
    yield f"node main(a: int) returns (x: int);\nvar v: int ^ {n};\nlet\n"
    for i in range(n):
        yield f"  v[{i}] = a + {i};\n"
    yield f"  x = v[{n - 1}];\ntel\n"


def pragmas(n):
    yield "node main(a: int) returns (x: int);\nvar\n"
    for i in range(n):
        yield f"  v{i} (* korval keep {i} *): int;\n"
    yield "let\n"
    for i in range(n):
        yield f"  v{i} = a + {i};\n  assert v{i} > 0;\n"
    yield f"  x = v{n - 1};\ntel\n"


def places(n):
    # The program; its placement file is written by places_plc.
    h = n // 2
    for i in range(h):
        yield f"node n{i}(a: int) returns (x: int);\nlet\n  x = a + {i};\ntel\n"
    yield f"node main(a: int) returns (x: int);\nvar t: int ^ {h};\n"
    for i in range(h):
        yield f"  v{i}: int;\n"
    yield "let\n  v0 = n0(a);\n  t = a ^ " + str(h) + ";\n"
    for i in range(1, h):
        yield f"  v{i} = v{i - 1} + {i};\n"
    yield f"  x = v{h - 1};\ntel\n"


def places_plc(n):
    h = n // 2
    for i in range(h):
        yield f"node n{i}\nlet\n  x at ({i}, 0);\ntel\n"
    yield "node main\nlet\n  v0 at (0, 0);\n"
    for i in range(1, h):
        yield f"  v{i} at (1, 0) from v{i - 1};\n  t[{i}] near ({i}, 1);\n"
    yield "tel\n"


def nested(n):
    m = max(2, n // 10)
    yield "type A_1 = [int, int];\n"
    for i in range(2, m + 1):
        yield f"type A_{i} = [A_{i - 1}, int];\n"
    yield f"node main(x: A_{m}) returns (y: A_{m});\nlet\n  y = x;\ntel\n"


SHAPES = {
    "calls": calls, "locals": locals_, "chain": chain, "suml": suml, "sumr": sumr,
    "tuples": tuples, "wide": wide, "decls": decls, "deep": deep, "elems": elems, "pragmas": pragmas,
    "nested": nested, "places": places,
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    sizes = [int(s) for s in sys.argv[2:]] or [10**4, 10**5]
    os.makedirs(out, exist_ok=True)
    for name, gen in SHAPES.items():
        for n in sizes:
            with open(os.path.join(out, f"{name}_{n}.lus"), "w") as f:
                for c in gen(n):
                    f.write(c)
            if name == "places":
                with open(os.path.join(out, f"{name}_{n}.plc"), "w") as f:
                    for c in places_plc(n):
                        f.write(c)


if __name__ == "__main__":
    main()
