#!/usr/bin/env python3
"""Generative fuzzer for korval.

Writes syntactically valid Lustre programs with random meaning (calls with
right and wrong arities, constants and types of every form, clocks, tuples,
selections, placements, undeclared and doubly declared names, recursion,
every operator), runs korval on each with several options and reports the
runs that break the promises of the command line:

  - a signal, a sanitizer report or "Internal error" on stderr;
  - an exit status other than 0, 1 or (for -y) the syntax error count;
  - a run longer than the timeout;
  - a run that ends with status 0 but wrote something other than warnings
    on stderr;
  - a failed round trip: when "F main -l -o out.lus" succeeds,
    "out.lus main -l" must succeed as well.

Usage:
  python3 tests/fuzz/gen_lustre.py KORVAL [--seed S] [--count N]
                                   [--out DIR] [--timeout SEC] [--keep]

KORVAL is best the sanitizer build (build-asan/src/korval).  Failing cases
are written to DIR (default /tmp/korval-fuzz) as case_<seed>_<n>.lus with a
.txt beside it that holds the command and its stderr.  Not run by ctest.
"""

import argparse
import os
import random
import re
import subprocess
import sys
import tempfile


class Gen:
    """One random program."""

    def __init__(self, rnd):
        self.r = rnd
        self.consts = []      # (name, is_int)
        self.types = []       # names of declared types
        self.nodes = []       # (name, n_in, n_out)
        self.out = []
        self.faulty = rnd.random() < 0.5

    def bad(self, p):
        # Faults are injected only into some programs, so that the others
        # get through the early checks and reach the later passes.
        return self.faulty and self.r.random() < p

    def chance(self, p):
        return self.r.random() < p

    def pick(self, seq):
        return self.r.choice(seq)

    # ---------------------------------------------------------------- names
    def fresh(self, prefix, i):
        return "%s%d" % (prefix, i)

    def maybe_wrong(self, name, pool):
        # Now and then a name that is not declared, or a name of another kind.
        if self.bad(0.03):
            return "undecl%d" % self.r.randrange(3)
        if self.bad(0.02) and pool:
            return self.pick(pool)
        return name

    # ---------------------------------------------------------------- types
    def size_expr(self):
        c = [str(self.r.randrange(0, 5))]
        if self.consts:
            c.append(self.pick(self.consts)[0])
            c.append("%s + 1" % self.pick(self.consts)[0])
            c.append("%s * %s" % (self.pick(self.consts)[0], self.r.randrange(3)))
        if self.bad(0.05):
            c.append("undecl0")
        if self.bad(0.05):
            c.append("-1")
        if self.bad(0.03):
            c.append("1.5")
        if self.bad(0.03):
            c.append("true")
        if self.bad(0.03) and self.types:
            c.append(self.pick(self.types))
        return self.pick(c)

    def type_expr(self, depth=0):
        k = self.r.random()
        if depth > 2 or k < 0.45:
            base = ["int", "bool", "real"] + self.types
            t = self.pick(base)
            if self.bad(0.02):
                t = "undecltype"
            return t
        if k < 0.75:
            t = "%s ^ %s" % (self.type_expr(depth + 1), self.size_expr())
            if " ^ " in t and self.chance(0.2):
                t = "(%s)" % t if False else t
            return t
        n = self.r.randrange(1, 4)
        inner = ", ".join(self.type_expr(depth + 1) for _ in range(n))
        return ("[%s]" if self.chance(0.7) else "{%s}") % inner

    # ----------------------------------------------------------- expressions
    def leaf(self, vars_):
        k = self.r.random()
        if vars_ and k < 0.55:
            return self.maybe_wrong(self.pick(vars_),
                                    [c for c, _ in self.consts] + self.types)
        if self.consts and k < 0.65:
            return self.pick(self.consts)[0]
        return self.pick(["0", "1", "2", "3", "17", "0.5", "2.0", "1e3",
                          "true", "false", "0", "1"])

    UNARY = ["not", "-", "pre", "current", "int", "real", "length"]
    BINARY = ["->", "when", "xor", "=>", "or", "and", "=", "<>", "<", "<=",
              ">=", ">", "*", "/", "%", "mod", "div", "+", "-", "**", "^",
              "|"]

    def index(self, vars_, depth):
        k = self.r.random()
        if k < 0.6:
            return self.pick(["0", "1", "2", "3", "-1", "7"] +
                             [c for c, _ in self.consts])
        if k < 0.8:
            lo, hi = self.r.randrange(0, 3), self.r.randrange(0, 4)
            s = "%d .. %d" % (lo, hi)
            if self.chance(0.5):
                s += " step %s" % self.pick(["1", "2", "0", "-1", "3"])
            return s
        return self.expr(vars_, depth + 1)

    def call(self, vars_, depth):
        if not self.nodes or self.bad(0.05):
            name = self.pick(["nosuch", "undecl1"] + [c for c, _ in self.consts])
            n_in = self.r.randrange(0, 3)
        else:
            name, n_in, _ = self.pick(self.nodes)
            if self.chance(0.15):
                n_in = max(0, n_in + self.pick([-1, 1, 2]))
        if n_in == 0:
            if self.chance(0.1):
                return "%s(() when %s)" % (name, self.leaf(vars_))
            return "%s()" % name
        args = ", ".join(self.expr(vars_, depth + 1) for _ in range(n_in))
        return "%s(%s)" % (name, args)

    def expr(self, vars_, depth=0):
        if depth > 4 or self.chance(0.25):
            return self.leaf(vars_)
        k = self.r.random()
        if k < 0.15:
            return "%s %s" % (self.pick(self.UNARY), self.expr(vars_, depth + 1))
        if k < 0.45:
            return "(%s %s %s)" % (self.expr(vars_, depth + 1),
                                   self.pick(self.BINARY),
                                   self.expr(vars_, depth + 1))
        if k < 0.52:
            kw = "if" if self.chance(0.8) else "with"
            return "(%s %s then %s else %s)" % (
                kw, self.expr(vars_, depth + 1), self.expr(vars_, depth + 1),
                self.expr(vars_, depth + 1))
        if k < 0.62:
            return self.call(vars_, depth)
        if k < 0.68:
            n = self.r.randrange(1, 4)
            items = ", ".join(self.expr(vars_, depth + 1) for _ in range(n))
            return ("[%s]" if self.chance(0.8) else "{%s}") % items
        if k < 0.73:
            n = self.r.randrange(2, 4)
            return "(%s)" % ", ".join(self.expr(vars_, depth + 1)
                                      for _ in range(n))
        if k < 0.82:
            idx = ", ".join(self.index(vars_, depth)
                            for _ in range(self.r.randrange(1, 3)))
            return "%s[%s]" % (self.leaf(vars_), idx)
        if k < 0.85:
            return "%s.%%%d" % (self.leaf(vars_), self.r.randrange(0, 4))
        if k < 0.88:
            return "fby(%s, %s, %s)" % (self.expr(vars_, depth + 1),
                                        self.pick(["1", "2", "3", "4"]),
                                        self.expr(vars_, depth + 1))
        if k < 0.92:
            n = self.r.randrange(1, 4)
            return "%s(%s)" % (self.pick(["#", "&"]),
                               ", ".join(self.expr(vars_, depth + 1)
                                         for _ in range(n)))
        if k < 0.95:
            n = self.r.randrange(1, 4)
            return "%s{%s}" % (self.leaf(vars_),
                               ", ".join(self.expr(vars_, depth + 1)
                                         for _ in range(n)))
        return "%s when %s" % (self.leaf(vars_), self.leaf(vars_))

    # ------------------------------------------------------------ left sides
    def left_item(self, vars_):
        v = self.maybe_wrong(self.pick(vars_),
                             [c for c, _ in self.consts] + self.types)
        for _ in range(self.r.randrange(0, 3) if self.chance(0.25) else 0):
            if self.chance(0.7):
                v += "[%s]" % self.index(vars_, 3)
            else:
                v += ".%%%d" % self.r.randrange(0, 3)
        return v

    def left_side(self, vars_, n):
        items = [self.left_item(vars_) for _ in range(n)]
        if n > 1 and self.chance(0.1):
            items = ["[%s]" % ", ".join(items[:2])] + items[2:]
        s = ", ".join(items)
        if n > 1 or self.chance(0.2):
            s = "(%s)" % s
        return s

    def coord(self, vars_):
        if self.chance(0.1):
            return "()"
        return "(%s, %s)" % (self.index(vars_, 3), self.index(vars_, 3))

    def placement(self, vars_, depth=0):
        k = self.r.random()
        if depth > 1 or k < 0.5:
            return self.coord(vars_)
        if k < 0.8:
            return "%s from %s" % (self.coord(vars_), self.left_item(vars_))
        return "with %s then %s else %s" % (
            self.expr(vars_, 3), self.placement(vars_, depth + 1),
            self.placement(vars_, depth + 1))

    # ----------------------------------------------------------- declarations
    def pragma(self):
        if self.chance(0.08):
            return " --%%%s\n" % self.pick(["separate", "opaque lisp",
                                            "ec:Unsafe", "x y z"])
        return ""

    def var_decls(self, prefix, count, clocks, allow_const):
        parts = []
        names = []
        for i in range(count):
            n = "%s%d" % (prefix, i)
            names.append(n)
            d = "%s%s: %s" % (n, self.pragma(), self.type_expr())
            if clocks and self.chance(0.2):
                d += " when %s" % self.pick(
                    clocks + ["true"] + (["undeclclk"] if self.faulty else []))
            if allow_const and self.chance(0.1) and (
                    allow_const == "clocked" or " when " not in d):
                d = "const " + d
            parts.append(d)
        if count >= 2 and self.bad(0.03):
            # a doubly declared name
            parts.append("%s: int" % names[0])
        return parts, names

    def gen_consts(self):
        lines = []
        for _ in range(self.r.randrange(1, 4)):
            i = len(self.consts)
            name = "C%d" % i
            k = self.r.random()
            if k < 0.2:
                lines.append("%s : %s;" % (name, self.pick(
                    ["int", "real", "bool"] + self.types +
                    (["undecltype"] if self.faulty else []))))
            elif k < 0.3:
                lines.append("%s, %s_b = %s;" % (name, name, self.const_value()))
                self.consts.append((name + "_b", True))
            elif k < 0.4:
                lines.append("%s : %s = %s;" % (name, self.type_expr(),
                                                self.const_value()))
            elif k < 0.45 and self.faulty:
                # a loop through a later constant
                lines.append("%s = C%d + 1;" % (name, i + 1))
            else:
                lines.append("%s = %s;" % (name, self.const_value()))
            self.consts.append((name, True))
        return "const\n  " + "\n  ".join(lines) + "\n"

    def const_value(self):
        vals = ["1", "2", "3", "0", "true", "1.5", "[1, 2]", "3 ^ 2",
                "(1, 2)", "-4", "not true", "if true then 1 else 2"]
        if self.consts:
            c = self.pick(self.consts)[0]
            vals += [c, "%s + 1" % c, "%s * %s" % (c, self.pick(self.consts)[0]),
                     "%s[0]" % c, "pre %s" % c, "%s div 0" % c]
        return self.pick(vals)

    def gen_types(self):
        lines = []
        for _ in range(self.r.randrange(1, 4)):
            i = len(self.types)
            name = "T%d" % i
            k = self.r.random()
            if k < 0.15:
                lines.append("%s;" % name)
            elif k < 0.35 and self.types:
                # synonym (possibly of a synonym)
                lines.append("%s = %s;" % (name, self.pick(self.types)))
            elif k < 0.4 and self.faulty:
                lines.append("%s = T%d;" % (name, i + self.r.randrange(0, 2)))
            elif k < 0.45 and self.types and self.faulty:
                lines.append("%s = %s;" % (self.pick(self.types), self.type_expr()))
            else:
                lines.append("%s = %s;" % (name, self.type_expr()))
            self.types.append(name)
        return "type\n  " + "\n  ".join(lines) + "\n"

    def header(self, name, n_in, n_out, kind):
        ins, in_names = self.var_decls("i", n_in, [],
                                       kind != "function" and "clocked")
        clocks = in_names[:1]
        if kind in ("node", "bloc") and self.chance(0.15) and len(ins) >= 2:
            # a group sharing a clock
            g = ins[1:]
            ins = ins[:1] + ["(%s) when %s" % ("; ".join(
                x.replace("const ", "") for x in g), in_names[0])]
        elif clocks and kind == "node":
            for j in range(1, len(ins)):
                if self.chance(0.2) and " when " not in ins[j]:
                    ins[j] += " when %s" % in_names[0]
        outs, out_names = self.var_decls(
            "o", n_out, clocks if kind in ("node", "bloc") else [],
            kind in ("node", "bloc") and self.chance(0.3) and "clocked")
        inside = ""
        if self.chance(0.08):
            inside = " inside %s" % self.coord([])
        return ("%s%s (%s) returns (%s)%s" % (name, self.pragma(), "; ".join(ins),
                                              "; ".join(outs), inside),
                in_names, out_names)

    def gen_node(self, idx):
        kind = self.pick(["node"] * 8 + ["bloc", "function", "extern function",
                                          "extern node", "unsafe function"])
        name = "main" if idx == 0 else "N%d" % idx
        if self.bad(0.03) and self.nodes:
            name = self.pick(self.nodes)[0]  # declared twice
        n_in = self.r.randrange(0, 4)
        n_out = self.r.randrange(0 if self.chance(0.05) else 1, 4)
        head, in_names, out_names = self.header(name, n_in, n_out, kind)
        self.nodes.append((name, n_in, n_out))
        if kind not in ("node", "bloc"):
            return "%s %s;\n" % (kind, head)
        locs, loc_names = self.var_decls("v", self.r.randrange(0, 4),
                                         in_names[:1], True)
        all_vars = in_names + out_names + loc_names
        text = "%s %s;\n" % (kind, head)
        if locs:
            text += "var " + ";\n    ".join(locs) + ";\n"
        text += "let\n"
        for v in out_names + loc_names:
            if self.chance(0.1):
                continue  # left undefined
            n = 1 if self.chance(0.8) else self.r.randrange(2, 4)
            lhs = v if n == 1 else self.left_side(all_vars, n)
            if n == 1 and self.chance(0.2):
                lhs = self.left_side(all_vars, 1)
            rhs = self.expr(all_vars)
            if n > 1 and self.chance(0.5):
                rhs = "(%s)" % ", ".join(self.expr(all_vars, 2)
                                         for _ in range(n + self.pick([0, 0, 1, -1])))
            text += "  %s = %s;\n" % (lhs, rhs)
        for _ in range(self.r.randrange(0, 3)):
            k = self.r.random()
            if k < 0.4 or not all_vars:
                text += "  assert %s;\n" % self.expr(all_vars, 2)
            elif k < 0.7:
                text += "  %s at %s;\n" % (self.left_item(all_vars),
                                           self.placement(all_vars))
            elif k < 0.85:
                text += "  %s near %s;\n" % (self.left_item(all_vars),
                                             self.coord(all_vars))
            else:
                text += "  %s = %s;\n" % (self.left_side(all_vars, 1),
                                          self.expr(all_vars))
        text += "tel\n"
        return text

    def program(self):
        decls = []
        for _ in range(self.r.randrange(0, 3)):
            if self.chance(0.5):
                decls.append(self.gen_consts())
            else:
                decls.append(self.gen_types())
        n_nodes = self.r.randrange(1, 6)
        # Nodes are generated in order but written shuffled, so calls go
        # forwards, backwards and (through repeated names) recursively.
        nodes = [self.gen_node(i) for i in range(n_nodes)]
        if self.chance(0.3):
            nodes.append(self.gen_node(n_nodes))
        if self.chance(0.3):
            decls.append(self.gen_consts())
        body = decls + nodes
        self.r.shuffle(body)
        return "".join(body)


SAN = ("Sanitizer", "runtime error", "Internal error", "AddressSanitizer",
       "LeakSanitizer")


def stderr_is_warnings(err):
    text = err.strip()
    if not text:
        return True
    # Every non-empty paragraph must be a warning.
    for block in re.split(r"\n\s*\n", text):
        if not block.strip().startswith("Warning "):
            return False
    return True


def syntax_count(err):
    return len(re.findall(r"syntax error|memory exhausted|Scade fby", err))


def run(korval, path, args, timeout, cwd):
    try:
        p = subprocess.run([korval, path] + args, capture_output=True,
                           timeout=timeout, cwd=cwd)
    except subprocess.TimeoutExpired:
        return None, "", ""
    return (p.returncode, p.stdout.decode(errors="replace"),
            p.stderr.decode(errors="replace"))


def check(korval, path, args, timeout, cwd):
    rc, out, err = run(korval, path, args, timeout, cwd)
    if rc is None:
        return "timeout"
    if rc < 0:
        return "signal %d" % -rc
    for s in SAN:
        if s in err:
            return "report: " + s
    if rc == 0 and not stderr_is_warnings(err):
        return "status 0 with errors on stderr"
    if rc not in (0, 1):
        n = syntax_count(err)
        if n == 0 or rc != n % 256:
            return "exit status %d" % rc
    if rc == 1 and "KorvalError" not in err and syntax_count(err) == 0:
        return "status 1 without a message"
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("korval")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--count", type=int, default=200)
    ap.add_argument("--out", default="/tmp/korval-fuzz")
    ap.add_argument("--timeout", type=float, default=20)
    ap.add_argument("--keep", action="store_true",
                    help="write every generated program to DIR")
    a = ap.parse_args()
    korval = os.path.abspath(a.korval)
    os.makedirs(a.out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="korval-fuzz-")
    option_sets = [["-l"], ["-E"], ["-t"], ["-y"], ["-l", "-v"], ["-t", "-v"]]
    stats = {"cases": 0, "runs": 0, "ok": 0, "err": 0, "roundtrip": 0,
             "bad": 0, "rtfail": 0}
    for n in range(a.count):
        rnd = random.Random("%d-%d" % (a.seed, n))
        text = Gen(rnd).program()
        path = os.path.join(work, "case.lus")
        with open(path, "w") as f:
            f.write(text)
        if a.keep:
            with open(os.path.join(a.out, "all_%d_%d.lus" % (a.seed, n)), "w") as f:
                f.write(text)
        stats["cases"] += 1
        problems = []
        for opts in option_sets:
            stats["runs"] += 1
            p = check(korval, path, ["main"] + opts, a.timeout, work)
            if p:
                _, _, err = run(korval, path, ["main"] + opts, a.timeout, work)
                problems.append((opts, p, err))
        # Round trip through the printer.
        outp = os.path.join(work, "out.lus")
        if os.path.exists(outp):
            os.remove(outp)
        rc, _, _ = run(korval, path, ["main", "-l", "-o", "out.lus"], a.timeout, work)
        stats["runs"] += 1
        if rc == 0:
            stats["ok"] += 1
            stats["runs"] += 1
            stats["roundtrip"] += 1
            rc2, _, err2 = run(korval, outp, ["main", "-l"], a.timeout, work)
            if rc2 != 0:
                stats["rtfail"] += 1
                problems.append((["roundtrip"], "roundtrip status %s" % rc2,
                                 err2 + "\n--- printed:\n" + open(outp).read()))
        else:
            stats["err"] += 1
        if problems:
            stats["bad"] += 1
            base = os.path.join(a.out, "case_%d_%d" % (a.seed, n))
            with open(base + ".lus", "w") as f:
                f.write(text)
            with open(base + ".txt", "w") as f:
                for opts, p, err in problems:
                    f.write("%s: %s\n%s\n" % (" ".join(opts), p, err[-4000:]))
            print("case %d: %s" % (n, "; ".join("%s %s" % (" ".join(o), p)
                                                 for o, p, _ in problems)))
            sys.stdout.flush()
    print("seed %d: %d cases, %d runs, %d accepted by -l (%d round trips, "
          "%d failed), %d refused, %d cases with problems"
          % (a.seed, stats["cases"], stats["runs"], stats["ok"],
             stats["roundtrip"], stats["rtfail"], stats["err"], stats["bad"]))


if __name__ == "__main__":
    main()
