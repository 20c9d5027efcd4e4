#!/usr/bin/env python3
"""Checks the BLIF netlists korval writes with real synthesis tools.

    blif_check.py KORVAL TESTS_DIR [--programs | --traces | --model | --random [N] | --csim [N]]

1. Validity: every program of tests/golden/blif (the runs that succeed)
   and of tests/blif/traces is written under -h and under -p; each file
   must keep its lines within 78 columns (or end them with a backslash),
   and, with its .idc section moved into a second model "<main>_idc" and
   its .place lines left out (neither tool reads them), must pass
   `yosys read_blif; hierarchy -top MAIN; check -assert` and
   `berkeley-abc read_blif; print_stats` without a warning.
2. Behaviour: each tests/blif/traces/NAME.lus with NAME.in (one line of
   input words per cycle, 0/1) and NAME.expected (the outputs per cycle,
   "-" when an output's clock is false) is simulated by `yosys sat -seq`
   under -h (with __init 1 at the first cycle only) and under -p, and must
   give the expected outputs cycle by cycle; with the expansion, so must
   the program's -e -u -l text, read again.
3. Model netlists: every trace program and twenty random ones written
   with -h -m pass a structural check (one definition per declared
   signal, every signal read declared, brackets balanced, lines within 80
   columns).
4. Random programs: a generator of boolean programs with a fixed seed,
   with their expected traces computed here from the language's meaning,
   checked as in 1 and 2.
5. Against the C simulator: every test and example program that korval
   checks and encodes (-e -v; boolean inputs, outputs and locals), and N
   random programs (30 by default), are simulated by yosys under -h and
   under -p on the same random inputs as their C simulator (-e -v -s,
   compiled by gcc): the
   outputs agree cycle by cycle wherever the C simulator writes a value.
"""
import os
import random
import re
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "c"))
from all_programs import c_interface  # noqa: E402

KORVAL = None
EXPAND = []  # ["-e"] when the expansion is available
failures = []


def fail(msg):
    failures.append(msg)
    print("FAIL: " + msg)


def run_korval(lus, mode, out, extra=()):
    cmd = [KORVAL, lus, "main"] + EXPAND + list(extra) + [mode, "-b", "-o", out]
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                       cwd=os.path.dirname(lus) or ".")
    return p.returncode, p.stderr


def split_idc(text):
    """The main model without its .idc section and .place lines, and the
    .idc section as a model of its own (None without one)."""
    lines = text.replace("\\\n", "").split("\n")
    main, idc = [], []
    header_inputs = ""
    name = "main"
    in_idc = False
    for ln in lines:
        if ln.startswith(".model "):
            name = ln.split()[1]
        if ln.startswith(".inputs"):
            header_inputs = ln
        if ln.startswith(".place "):
            continue
        if ln.startswith(".idc"):
            in_idc = True
            continue
        if ln.startswith(".end"):
            in_idc = False
        (idc if in_idc else main).append(ln)
    second = None
    if idc:
        second = ".model %s_idc\n%s\n.outputs DONT_CARE_\n%s\n.end\n" % (name, header_inputs, "\n".join(idc))
    return "\n".join(main), second, name


def check_lines(path, text):
    for i, ln in enumerate(text.split("\n"), 1):
        if len(ln) > 78 and not ln.endswith("\\"):
            fail("%s: line %d longer than 78 columns" % (path, i))


def tool_check(path, f2, top):
    p = subprocess.run(["yosys", "-q", "-p", "read_blif %s; hierarchy -top %s; check -assert" % (f2, top)],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if p.returncode != 0 or "arning" in p.stdout:
        fail("%s: yosys: %s" % (path, p.stdout.strip()[-400:]))
    p = subprocess.run(["berkeley-abc", "-c", "read_blif %s; print_stats" % f2],
                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    out = p.stdout
    # abc echoes its command line, whose file name may itself contain "warning".
    said = "\n".join(ln for ln in out.split("\n") if not ln.startswith("ABC command line"))
    if p.returncode != 0 or re.search(r"arning|rror|Skipping|undefined|not driven", said) or "i/o =" not in out:
        fail("%s: berkeley-abc: %s" % (path, out.strip()[-400:]))


def validate(path):
    """Checks the file; returns the main model alone as a file, and its name."""
    text = open(path).read()
    check_lines(path, text)
    main, idc, name = split_idc(text)
    f2 = path + ".main.blif"
    with open(f2, "w") as f:
        f.write(main)
    tool_check(path, f2, name)
    if idc:
        f3 = path + ".idc.blif"
        with open(f3, "w") as f:
            f.write(idc)
        tool_check(path + " (.idc)", f3, name + "_idc")
        # Both models in one file, as a consumer that reads the section
        # as a second model sees them.
        f4 = path + ".both.blif"
        with open(f4, "w") as f:
            f.write(main + "\n" + idc)
        p = subprocess.run(["yosys", "-q", "-p", "read_blif %s; hierarchy -top %s; check -assert" % (f4, name)],
                           stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if p.returncode != 0 or "arning" in p.stdout:
            fail("%s: yosys (two models): %s" % (path, p.stdout.strip()[-400:]))
    return f2, name


def simulate(blif, name, inputs, outputs, cycles, reset):
    """Outputs per cycle from `yosys sat -seq`; inputs[k] = list of 0/1."""
    sets = []
    for k, row in enumerate(cycles, 1):
        for name_i, v in zip(inputs, row):
            sets.append("-set-at %d %s %s" % (k, name_i, v))
        if reset:
            sets.append("-set-at %d __init %d" % (k, 1 if k == 1 else 0))
    script = "read_blif %s; hierarchy -top %s; sat -seq %d -set-init-zero %s -show %s" % (
        blif, name, len(cycles), " ".join(sets), ",".join(outputs))
    p = subprocess.run(["yosys", "-p", script], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if p.returncode != 0:
        return None, p.stdout[-600:]
    vals = {}
    for ln in p.stdout.split("\n"):
        m = re.match(r"\s+(\d+)\s+\\(\S+)\s+(-?\d+)\s", ln)
        if m:
            vals[(int(m.group(1)), m.group(2))] = m.group(3)
    res = []
    for k in range(1, len(cycles) + 1):
        res.append([vals.get((k, o), "?") for o in outputs])
    return res, ""


def interface(lus):
    """Input and output names of node main (all boolean)."""
    src = open(lus).read()
    src = re.sub(r"--[^\n]*", "", src)
    m = re.search(r"node\s+main\s*\((.*?)\)\s*returns\s*\((.*?)\)", src, re.S)

    def names(decl):
        res = []
        for part in decl.split(";"):
            if ":" in part:
                res += [n.strip() for n in part.split(":")[0].split(",") if n.strip()]
        return res
    return names(m.group(1)), names(m.group(2))


def check_trace(lus, tmp, cycles, expected, label, unused=True):
    ins, outs = interface(lus)
    if unused and EXPAND:
        # The program without its unused logic, printed and read again,
        # behaves the same.
        ulus = os.path.join(tmp, os.path.basename(lus)[:-4] + "_u.lus")
        p = subprocess.run([KORVAL, lus, "main", "-e", "-u", "-l", "-o", ulus], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, text=True, cwd=os.path.dirname(lus) or ".")
        if p.returncode != 0:
            fail("%s -e -u -l: korval failed: %s" % (label, p.stderr.strip()))
        else:
            check_trace(ulus, tmp, cycles, expected, label + " (-u -l)", False)
    for mode in ("-h", "-p"):
        out = os.path.join(tmp, os.path.basename(lus) + mode + ".blif")
        rc, err = run_korval(lus, mode, out)
        if rc != 0:
            fail("%s %s: korval failed: %s" % (label, mode, err.strip()))
            continue
        compare_netlist(out, mode, ins, outs, cycles, expected, label, ("got", "expected"))


def compare_netlist(out, mode, ins, outs, cycles, expected, label, words):
    """Simulates the netlist out (written with mode) with yosys on the input
    cycles and compares every output with the expected trace ("-" expects
    nothing); words name the two sides in the messages."""
    f2, name = validate(out)
    got, msg = simulate(f2, name, ins, outs, cycles, mode == "-h")
    if got is None:
        fail("%s %s: yosys sat failed: %s" % (label, mode, msg))
        return
    for k, (g, e) in enumerate(zip(got, expected), 1):
        for o, gv, ev in zip(outs, g, e):
            if ev != "-" and gv != ev:
                fail("%s %s: cycle %d output %s: %s %s, %s %s" % (label, mode, k, o, words[0], gv, words[1], ev))


def read_words(path):
    return [ln.split() for ln in open(path).read().split("\n") if ln.strip()]


# ---- Model netlists ----------------------------------------------------------

def check_model(path):
    """The design part of a Model netlist: lines within 80 columns,
    balanced brackets, every output and local defined once, no input
    defined, every signal read declared."""
    text = open(path).read()
    for i, ln in enumerate(text.split("\n"), 1):
        # (the continuation mark may follow a full line)
        if len(ln) > 80 and not (len(ln) == 81 and ln.endswith("-")):
            fail("%s: line %d longer than 80 columns" % (path, i))
    joined = re.sub(r"-\n *", "", text.replace("]-\n-> ", "]\n-> "))
    m = re.search(r"!# Design description #+\n\n(Part (\w+) \[(.*?)\]\n-> (.*?)\n(.*?)\nEnd\n)", joined, re.S)
    if not m:
        fail("%s: no design part" % path)
        return
    body = m.group(5)
    ins = [x.strip() for x in m.group(3).split(",")][1:]
    outs = [x.strip() for x in m.group(4).split(",") if x.strip()]
    sig = re.search(r"^Signal (.*)$", body, re.M)
    locs = [x.strip() for x in sig.group(1).split(",")] if sig else []
    declared = set(ins) | set(outs) | set(locs) | {"__clock", "Vdd", "Vss"}
    defined = {}
    for ln in body.split("\n"):
        ln = ln.strip()
        if not ln or ln.startswith("Signal "):
            continue
        if ln.count("[") != ln.count("]") or ln.count("(") != ln.count(")"):
            fail("%s: unbalanced brackets: %s" % (path, ln))
        if " -> " not in ln:
            fail("%s: not an equation: %s" % (path, ln))
            continue
        expr, left = ln.rsplit(" -> ", 1)
        for name in left.split(","):
            defined[name] = defined.get(name, 0) + 1
        for tok in re.finditer(r"([A-Za-z_]\w*)(\s*[\[(])?", expr):
            if tok.group(2) is None and tok.group(1) not in declared and not tok.group(1).isdigit():
                fail("%s: %s read but not declared" % (path, tok.group(1)))
    for name in outs + locs:
        if defined.get(name, 0) != 1:
            fail("%s: %s defined %d times" % (path, name, defined.get(name, 0)))
    for name in ins:
        if name in defined:
            fail("%s: input %s defined" % (path, name))


def model_programs(tmp, programs):
    for lus in programs:
        out = os.path.join(tmp, os.path.basename(lus) + ".mdl")
        p = subprocess.run([KORVAL, lus, "main"] + EXPAND + ["-h", "-m", "-o", out], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, text=True, cwd=os.path.dirname(lus) or ".")
        if p.returncode != 0:
            fail("%s -h -m: korval failed: %s" % (lus, p.stderr.strip()))
        else:
            check_model(out)


# ---- Random programs ------------------------------------------------------------

class Gen:
    """A random boolean program with its meaning: the equations are in a
    causal order (a local reads earlier locals, and any local under pre)."""

    def __init__(self, rnd, clocks, ops=None):
        self.r = rnd
        self.ops = ops
        self.clocks = clocks
        self.nin = rnd.randint(1, 4)
        self.nloc = rnd.randint(2, 8)
        self.nout = rnd.randint(1, 3)
        self.ins = ["i%d" % k for k in range(self.nin)]
        self.locs = ["l%d" % k for k in range(self.nloc)]

    def expr(self, k, depth):
        r = self.r
        avail = self.ins + self.locs[:k]
        if depth <= 0 or r.random() < 0.25:
            c = r.random()
            if c < 0.1:
                return ("const", r.choice([0, 1]))
            if c < 0.3:
                return ("pre", ("var", r.choice(self.locs)))
            return ("var", r.choice(avail))
        op = r.choice(self.ops or ["not", "and", "or", "xor", "=", "<>", "<", "<=", ">", ">=", "=>", "if",
                                   "#", "pre", "->", "->pre", "current"])
        if op == "not" or op == "pre":
            return (op, self.expr(k, depth - 1))
        if op == "if":
            return (op, self.expr(k, depth - 1), self.expr(k, depth - 1), self.expr(k, depth - 1))
        if op == "#":
            return (op, [self.expr(k, depth - 1) for _ in range(r.randint(2, 4))])
        if op == "->pre":
            return ("->", ("const", r.choice([0, 1])), ("pre", self.expr(k, depth - 1)))
        if op == "current":
            if not self.clocks:
                return ("not", self.expr(k, depth - 1))
            # current (e when c), c a variable on the base clock.
            return ("current", self.expr(k, depth - 1), r.choice(avail))
        return (op, self.expr(k, depth - 1), self.expr(k, depth - 1))

    def build(self):
        self.eqs = [self.expr(k, 3) for k in range(self.nloc)]
        self.outs = [self.r.choice(self.locs) for _ in range(self.nout)]

    def text(self, e):
        t = e[0]
        if t == "var":
            return e[1]
        if t == "const":
            return "true" if e[1] else "false"
        if t == "not":
            return "(not %s)" % self.text(e[1])
        if t == "pre":
            return "(pre %s)" % self.text(e[1])
        if t == "if":
            return "(if %s then %s else %s)" % tuple(self.text(x) for x in e[1:])
        if t == "#":
            return "#(%s)" % ", ".join(self.text(x) for x in e[1])
        if t == "current":
            return "(current (%s when %s))" % (self.text(e[1]), e[2])
        return "(%s %s %s)" % (self.text(e[1]), t, self.text(e[2]))

    def program(self):
        lines = ["node main(%s: bool) returns (%s: bool);" % (", ".join(self.ins),
                                                             ", ".join("o%d" % k for k in range(self.nout)))]
        lines.append("var %s: bool;" % ", ".join(self.locs))
        lines.append("let")
        for k, e in enumerate(self.eqs):
            lines.append("  l%d = %s;" % (k, self.text(e)))
        for k, o in enumerate(self.outs):
            lines.append("  o%d = %s;" % (k, o))
        lines.append("tel")
        return "\n".join(lines) + "\n"

    # Meaning: nil (a pre at the first instant, a current before the
    # first tick) is false, as the registers start at false. Every
    # operator with a memory has a number; the memories of a cycle are
    # computed once all the locals of the cycle are known.
    def number(self, e):
        t = e[0]
        if t in ("var", "const"):
            return e
        if t == "#":
            return (t, [self.number(x) for x in e[1]])
        if t in ("pre", "current", "->"):
            self.nmem += 1
            return (t, self.nmem) + tuple(self.number(x) if isinstance(x, tuple) else x for x in e[1:])
        return (t,) + tuple(self.number(x) for x in e[1:])

    def run(self, cycles):
        self.nmem = 0
        eqs = [self.number(e) for e in self.eqs]
        mem = {}
        res = []
        for cyc, row in enumerate(cycles):
            env = dict(zip(self.ins, (int(x) for x in row)))
            pending = {}

            def ev(e):
                t = e[0]
                if t == "var":
                    return env[e[1]]
                if t == "const":
                    return e[1]
                if t == "not":
                    return 1 - ev(e[1])
                if t == "pre":
                    pending[e[1]] = e[2]
                    return mem.get(e[1], 0)
                # Both sides of an arrow and all branches of an if are
                # computed: a pre inside takes its value every cycle.
                if t == "->":
                    a, b = ev(e[2]), ev(e[3])
                    return a if cyc == 0 else b
                if t == "current":
                    x = ev(e[2])
                    v = x if env[e[3]] else mem.get(e[1], 0)
                    pending[e[1]] = ("const", v)
                    return v
                if t == "if":
                    c, a, b = ev(e[1]), ev(e[2]), ev(e[3])
                    return a if c else b
                if t == "#":
                    return 1 if sum(ev(x) for x in e[1]) <= 1 else 0
                a, b = ev(e[1]), ev(e[2])
                return {"and": a & b, "or": a | b, "xor": a ^ b, "=": int(a == b), "<>": int(a != b),
                        "<": int(a < b), "<=": int(a <= b), ">": int(a > b), ">=": int(a >= b),
                        "=>": int((not a) or b)}[t]

            for k, e in enumerate(eqs):
                env["l%d" % k] = ev(e)
            newmem = {}
            done = set()
            while len(done) < len(pending):
                for key in list(pending):
                    if key not in done:
                        done.add(key)
                        newmem[key] = ev(pending[key])
            mem.update(newmem)
            res.append([str(env[o]) for o in self.outs])
        return res


def random_programs(tmp, count):
    rnd = random.Random(20261215)
    for n in range(count):
        g = Gen(rnd, bool(EXPAND))
        g.build()
        lus = os.path.join(tmp, "random%d.lus" % n)
        with open(lus, "w") as f:
            f.write(g.program())
        cycles = [[str(rnd.randint(0, 1)) for _ in g.ins] for _ in range(8)]
        check_trace(lus, tmp, cycles, g.run(cycles), "random%d" % n)


# ---- Against the C simulator ---------------------------------------------------------

def c_simulate(lus, node, tmp, cycles_n, seed):
    """Compiles the C simulator of lus and runs it on random booleans.
    Returns (input names, per-cycle input values, output names, per-cycle
    outputs) or a message when the program is not boolean."""
    sim = os.path.join(tmp, "sim.c")
    p = subprocess.run([KORVAL, lus, node, "-e", "-v", "-s", "-o", sim], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       text=True, cwd=os.path.dirname(lus) or ".")
    if p.returncode != 0:
        return "korval -e -s: " + p.stderr.strip()[-300:]
    c_text = open(sim).read()
    reads, outputs = c_interface(c_text)
    # The encoding expects a boolean program (it writes any constant but 0
    # as true): every input, output and local must be boolean (kind 0).
    for table in ("INKINDS", "OUTKINDS", "LOCKINDS"):
        m = re.search(r"static int %s\[\d*\] =\s*\{(.*?)\}" % table, c_text, re.S)
        if m and set(re.findall(r"-?\d+", m.group(1))) - {"0"}:
            return "not a boolean program"
    exe = os.path.join(tmp, "sim")
    p = subprocess.run(["gcc", "-std=c99", "-w", sim, "-o", exe, "-lm"], stdout=subprocess.PIPE,
                       stderr=subprocess.STDOUT, text=True)
    if p.returncode != 0:
        return "gcc: " + p.stdout[-300:]
    rnd = random.Random(seed)
    names = [n for n, _, _ in reads]
    cycles, words = [], []
    for _ in range(cycles_n):
        row = {n: rnd.randint(0, 1) for n in names}
        cycles.append([str(row[n]) for n in names])
        words.append(" ".join(str(row[n]) for n, _, cl in reads if all(row.get(c, 0) for c in cl)))
    p = subprocess.run([exe], input="\n".join(words) + "\n", stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       text=True, timeout=60)
    if p.returncode != 0:
        fail("%s: the C simulator ends with status %d: %s" % (lus, p.returncode, p.stderr[-300:]))
        return "C simulator failed"
    return names, cycles, outputs, [ln.split() for ln in p.stdout.strip("\n").split("\n")]


def csim_compare(lus, node, tmp, label, cycles_n=12):
    """The netlists (-h, -p) of lus simulated by yosys on the inputs the C
    simulator of lus was given: the same outputs, cycle by cycle, wherever
    the C simulator writes a value. Returns 0 when the program is not
    boolean, korval refuses it (-v: a combinational loop) or it has no
    output, else 1."""
    outs = {}
    for mode in ("-h", "-p"):
        out = os.path.join(tmp, os.path.basename(lus) + mode + ".c.blif")
        p = subprocess.run([KORVAL, lus, node, "-e", "-v", mode, "-b", "-o", out], stdout=subprocess.PIPE,
                           stderr=subprocess.PIPE, text=True, cwd=os.path.dirname(lus) or ".")
        if p.returncode != 0:
            return 0
        outs[mode] = out
    got = c_simulate(lus, node, tmp, cycles_n, zlib.crc32(label.encode()))
    if isinstance(got, str):
        return 0
    ins, cycles, outputs, expected = got
    if not outputs:
        return 0  # (nothing to compare)
    if len(expected) != len(cycles):
        fail("%s: the C simulator writes %d lines for %d cycles" % (label, len(expected), len(cycles)))
        return 1
    for mode, out in outs.items():
        compare_netlist(out, mode, ins, outputs, cycles, expected, label, ("yosys", "C simulator"))
    return 1


def csim_programs(tmp, root, count):
    """Every test and example program korval encodes, and count random
    programs, against the C simulator."""
    done = skipped = 0
    progs = []
    for top in ("examples", "tests"):
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            progs += [os.path.join(dirpath, f) for f in files if f.endswith(".lus")]
    for lus in sorted(progs):
        first = open(lus, errors="replace").readline()
        m = re.match(r"-- RUN: korval %s ([A-Za-z_]\w*)", first)
        node = m.group(1) if m else os.path.basename(lus)[:-4] if "/examples/" in lus else "main"
        with tempfile.TemporaryDirectory() as t:
            n = csim_compare(lus, node, t, os.path.relpath(lus, root))
        done += n
        skipped += 1 - n
    print("%d test and example programs encoded and compared with the C simulator "
          "(%d not boolean, refused or without outputs)" % (done, skipped))
    rnd = random.Random(20261215)
    for n in range(count):
        g = Gen(rnd, True)
        g.build()
        lus = os.path.join(tmp, "crandom%d.lus" % n)
        with open(lus, "w") as f:
            f.write(g.program())
        if not csim_compare(lus, "main", tmp, "random%d" % n):
            fail("random%d: not encoded or not simulated" % n)
    print("%d random programs compared with the C simulator" % count)


def main():
    global KORVAL, EXPAND
    KORVAL, tests = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    what = sys.argv[3] if len(sys.argv) > 3 else "--all"
    with tempfile.TemporaryDirectory() as tmp:
        probe = os.path.join(tmp, "probe.lus")
        with open(probe, "w") as f:
            f.write("node main(a: bool) returns (b: bool); let b = a; tel\n")
        if subprocess.run([KORVAL, probe, "main", "-e", "-l"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode == 0:
            EXPAND = ["-e"]
        if what in ("--all", "--programs"):
            gdir = os.path.join(tests, "golden", "blif")
            for fn in sorted(os.listdir(gdir)):
                if not fn.endswith(".lus") or os.path.exists(os.path.join(gdir, fn[:-4] + ".exit")):
                    continue
                first = open(os.path.join(gdir, fn)).readline()
                extra = ["-j", first.split("-j ")[1].split()[0]] if "-j " in first else []
                for mode in ("-h", "-p"):
                    out = os.path.join(tmp, fn + mode + ".blif")
                    rc, err = run_korval(os.path.join(gdir, fn), mode, out, extra)
                    if rc != 0:
                        fail("%s %s: korval failed: %s" % (fn, mode, err.strip()))
                    else:
                        validate(out)
        if what in ("--all", "--traces"):
            tdir = os.path.join(tests, "blif", "traces")
            for fn in sorted(os.listdir(tdir)):
                if fn.endswith(".lus"):
                    base = os.path.join(tdir, fn[:-4])
                    if not EXPAND and "-- needs: -e" in open(base + ".lus").read():
                        continue
                    check_trace(base + ".lus", tmp, read_words(base + ".in"), read_words(base + ".expected"), fn)
        if what in ("--all", "--model"):
            progs = [os.path.join(tests, "blif", "traces", f) for f in sorted(os.listdir(os.path.join(tests, "blif", "traces")))
                     if f.endswith(".lus") and (EXPAND or "-- needs: -e" not in open(os.path.join(tests, "blif", "traces", f)).read())
                     and "#(" not in open(os.path.join(tests, "blif", "traces", f)).read()]
            rnd = random.Random(7)
            for n in range(20):
                # (no "#": the Model language has no cell for it)
                g = Gen(rnd, bool(EXPAND), ["not", "and", "or", "xor", "=", "<>", "<", "<=", ">", ">=", "=>",
                                            "if", "pre", "->", "->pre", "current"])
                g.build()
                lus = os.path.join(tmp, "mrandom%d.lus" % n)
                with open(lus, "w") as f:
                    f.write(g.program())
                progs.append(lus)
            model_programs(tmp, progs)
        if what in ("--all", "--csim") and EXPAND:
            csim_programs(tmp, os.path.dirname(tests), int(sys.argv[4]) if len(sys.argv) > 4 else 30)
        if what in ("--all", "--random"):
            random_programs(tmp, int(sys.argv[4]) if len(sys.argv) > 4 else 30)
    if failures:
        print("%d failure(s)" % len(failures))
        sys.exit(1)
    print("ok")


if __name__ == "__main__":
    main()
