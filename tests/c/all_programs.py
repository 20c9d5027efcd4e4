#!/usr/bin/env python3
"""Every example and test program that expands, run as a C simulator.

    all_programs.py KORVAL SOURCE_DIR [--cycles N] [--only SUBSTRING]
                    [--shard K/N] [--korval-only]

For each .lus under examples/ and tests/ (main node: the one a golden
case's "-- RUN:" line names, the example's own name, else "main"):
`korval F MAIN -e -v -s` writes a simulator (the checks of -v refuse
what is no program: combinational loops, type errors), which is compiled by gcc and
clang in C99, gcc in C23 (c2x), and gcc with the address and
undefined-behaviour sanitizers, with the warnings of the trace tests; each
compiler must be silent. Every build runs on the same pseudo-random input
trace (fixed seed per program; values drawn from each input's type, a
clocked input given only in the cycles where its whole clock chain is
true): each must end with status 0 without a sanitizer report (or with
status 3 after the message of a division by zero, every earlier cycle
written), and the four must write the same outputs and the same warnings.

--shard K/N takes the programs whose index in the sorted list is K modulo
N (the suite runs the N shards as separate tests, in parallel).
--korval-only runs korval's commands alone, without compiling: for a
korval built with the sanitizers, whose generated C is the same as the
plain build's, which compiles and runs it.

A program korval refuses (status 1 with a KorvalError, or the count of its
syntax errors) is skipped and listed; any other status fails. Programs
that call external C code get stubs written here: each external type is an
int, each external constant a fixed value, each external function a macro
computing its outputs from its scalar inputs.
"""
import concurrent.futures
import os
import random
import re
import subprocess
import sys
import tempfile
import zlib

FLAGS = ["-Wall", "-Werror=implicit-function-declaration", "-Werror=implicit-int",
         "-Werror=return-type", "-Werror=format", "-Werror=uninitialized"]
BUILDS = [("gcc99", ["gcc", "-std=c99"]),
          ("clang99", ["clang", "-std=c99"]),
          ("gcc23", ["gcc", "-std=c2x"]),
          ("asan", ["gcc", "-std=c99", "-g", "-fsanitize=address,undefined", "-fno-sanitize-recover=all"])]
SAN_ENV = dict(os.environ, ASAN_OPTIONS="exitcode=86:detect_leaks=1", UBSAN_OPTIONS="exitcode=86:halt_on_error=1")


def main_node(path, root):
    first = open(path, errors="replace").readline()
    m = re.match(r"-- RUN: korval %s ([A-Za-z_]\w*)", first)
    if m:
        return m.group(1)
    if os.path.dirname(path) == os.path.join(root, "examples"):
        return os.path.basename(path)[:-4]
    return "main"


def refused(rc, err):
    """korval's own refusal: one error, or the count of the syntax errors."""
    if rc == 1 and "KorvalError" in err:
        return True
    m = re.search(r"(\d+) KorvalErrors found\s*$", err)
    return rc > 1 and rc < 128 and m is not None and int(m.group(1)) == rc


# ---- Inputs -------------------------------------------------------------------

def c_interface(c_text):
    """What a simulator reads and writes, from its text: the inputs in the
    order it reads them, each (Lustre name, kind, Lustre names of its clock
    chain), and the names of the outputs in the order it writes them."""
    def table(name):
        m = re.search(r"static char\* %s\[\] =\s*\{(.*?)\};" % name, c_text, re.S)
        return re.findall(r'"((?:[^"\\]|\\.)*)"', m.group(1)) if m else []
    inputs, outputs = table("INPUTS"), table("OUTPUTS")
    start = c_text.index("BeginOfCycle(valid);")
    end = c_text.index("if (not *valid)", start)
    cname, reads = {}, []
    for block in c_text[start:end].split("};")[:-1]:
        m = re.search(r"PreRead\(INPUTS\[(\d+)\].*?Read_(\w+)\(infile, &(\w+)\)", block, re.S)
        if m:
            name = inputs[int(m.group(1))]
            cname[m.group(3)] = name
            reads.append((name, m.group(2), re.findall(r"(\w+) == true", block)))
    # (a clock that is no input keeps its C name, marked)
    return [(n, k, [cname.get(c, "?" + c) for c in cl]) for n, k, cl in reads], outputs


def word(rnd, kind):
    if kind == "bool":
        return rnd.choice(["0", "1", "t", "f", "true", "FALSE", "1", "0"])
    if kind == "int":
        # Small (the programs multiply, and an overflow is undefined in C)
        # and never 0 (programs divide by their inputs).
        v = rnd.choice([rnd.randint(1, 9), rnd.randint(1, 20)])
        return str(v if rnd.random() < 0.6 else -v)
    if kind == "real":
        return rnd.choice(["%d" % rnd.randint(-9, 9), "%.2f" % rnd.uniform(-50, 50),
                           "%.3e" % rnd.uniform(-1, 1), "0.1"])
    return str(rnd.randint(-9, 9))  # an external type, an int here


def truth(w):
    return w.lower() in ("1", "t", "true")


def input_values(reads, cycles, seed):
    """Per cycle, a value for every input (by name), from the seed."""
    rnd = random.Random(seed)
    return [{name: word(rnd, kind) for name, kind, _ in reads} for _ in range(cycles)]


def input_trace(reads, values):
    """The simulator's input text for these values: one line per cycle,
    the inputs whose clock chain is true, in reading order (an empty line
    for a node without inputs)."""
    names = {r[0] for r in reads}
    lines = []
    for vals in values:
        words = []
        for name, kind, clocks in reads:
            if any(c not in names for c in clocks):
                return None, "the clock of input %s is no input" % name
            if all(truth(vals[c]) for c in clocks):
                words.append(vals[name])
        lines.append(" ".join(words))
    return "\n".join(lines) + "\n", ""


# ---- Stubs of external C code -------------------------------------------------------

def sections(l_text):
    """Declarations of the expanded program: external types and external
    constants (name, type)."""
    types, consts = [], []
    text = re.sub(r"--[^\n]*", "", l_text)
    for m in re.finditer(r"(?m)^type\n((?:  .*\n)+)", text):
        for d in m.group(1).split(";"):
            d = d.strip()
            if re.fullmatch(r"\w+", d):
                types.append(d)
    for m in re.finditer(r"(?m)^const\n((?:  .*\n)+)", text):
        for d in m.group(1).split(";"):
            mm = re.fullmatch(r"\s*(\w+)\s*:\s*(\S.*?)\s*", d)
            if mm:
                consts.append((mm.group(1), mm.group(2)))
    return types, consts


def calls(c_text):
    """External calls of the simulator: name and arguments, each (C type
    or None when structured, output or not), from the call statements and
    the declarations of their argument variables."""
    decl = {m.group(2): m.group(1) for m in re.finditer(r"static (\w+) (V\d+_call)\s*(?:=[^;]*)?;", c_text)}
    body = c_text[c_text.index("void LuxPgm"):]
    res = {}
    for m in re.finditer(r"(\w+) \(((?:&?V\d+_call(?:,\s*)?)*)\);", body):
        args = [a.strip() for a in m.group(2).split(",") if a.strip()]
        res[m.group(1)] = [(decl.get(a.lstrip("&")), a.startswith("&")) for a in args]
    return res


def write_stubs(tmp, l_text, c_text):
    types, consts = sections(l_text)
    scalar = {"bool": "bool", "int": "int", "real": "double"}
    scalar.update({t: t for t in types})
    with open(os.path.join(tmp, "exttypes.h"), "w") as f:
        for t in types:
            f.write("typedef int %s;\n#define Read_%s(f, x) Read_int(f, x)\n"
                    "#define Write_%s(f, x) Write_int(f, x)\n#define Assign_%s(v, p) (*(p) = (v))\n" % (t, t, t, t))
    with open(os.path.join(tmp, "extctes.h"), "w") as f:
        for k, (n, t) in enumerate(consts):
            value = {"bool": "true", "real": "%d.5" % (k + 1)}.get(t, "%d" % (k + 3))
            f.write("#define %s ((%s) %s)\n" % (n, scalar.get(t, "int"), value))
    with open(os.path.join(tmp, "extfcts.h"), "w") as f:
        f.write("#include <math.h>\n")
        for name, args in calls(c_text).items():
            names = ["a%d" % k for k in range(len(args))]
            terms = ["(double) (a%d)" % k for k, (t, out) in enumerate(args) if not out and t] or ["0.0"]
            body = []
            for k, (t, out) in enumerate(args):
                s = "(%d.0 + %s)" % (k + 1, " + ".join(terms))
                if not out:
                    body.append("(void) (a%d)" % k)
                elif t in ("real", "double"):
                    body.append("(*(a%d) = %s)" % (k, s))
                elif t == "bool":
                    body.append("(*(a%d) = ((int) fmod(%s, 2.0) != 0))" % (k, s))
                elif t:
                    body.append("(*(a%d) = (int) fmod(%s, 1000.0))" % (k, s))
                else:
                    body.append("memset((a%d), 0, sizeof *(a%d))" % (k, k))
            f.write("#define %s(%s) (%s)\n" % (name, ", ".join(names), ", ".join(body) or "(void) 0"))


def simulate(exe, trace):
    """Runs the simulator on the trace, one line per cycle (a node without
    inputs reads empty lines); None when it does not end."""
    try:
        return subprocess.run([exe], input=trace, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              errors="replace", env=SAN_ENV, timeout=60)
    except subprocess.TimeoutExpired:
        return None


# ---- One program ------------------------------------------------------------------

def run_program(korval, lus, node, cycles, rel, korval_only=False):
    """('ran', message) | ('refused', message) | ('fail', message)."""
    d, base = os.path.dirname(lus), os.path.basename(lus)
    with tempfile.TemporaryDirectory() as tmp:
        sim = os.path.join(tmp, "sim.c")
        try:
            p = subprocess.run([korval, base, node, "-e", "-v", "-s", "-o", sim], cwd=d, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True, errors="replace", timeout=120)
        except subprocess.TimeoutExpired:
            return "fail", "korval -e -v -s takes more than 120 s"
        if re.search(r"Sanitizer|runtime error:", p.stderr):
            return "fail", "korval -e -v -s under the sanitizers:\n%s" % p.stderr[-1500:]
        if p.returncode != 0:
            if refused(p.returncode, p.stderr):
                msg = p.stderr.strip().split("\n")
                return "refused", msg[-1].strip() if msg else ""
            return "fail", "korval -e -v -s ended with status %d:\n%s" % (p.returncode, p.stderr[-800:])
        c_text = open(sim).read()
        if re.search(r'#include "ext\w+\.h"', c_text):
            lp = subprocess.run([korval, base, node, "-e", "-l"], cwd=d, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, errors="replace")
            if lp.returncode != 0:
                return "fail", "korval -e -l ended with status %d:\n%s" % (lp.returncode, lp.stderr[-800:])
            write_stubs(tmp, lp.stdout, c_text)
        blocks, _ = c_interface(c_text)
        if korval_only:
            return "ran", "%d inputs" % len(blocks)
        trace, why = input_trace(blocks, input_values(blocks, cycles, zlib.crc32(rel.encode())))
        if trace is None:
            return "fail", why
        outs = {}
        for label, cc in BUILDS:
            exe = os.path.join(tmp, "sim_" + label)
            cp = subprocess.run(cc + FLAGS + [sim, "-o", exe, "-lm"], cwd=tmp, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, errors="replace")
            if cp.returncode != 0 or cp.stdout.strip():
                return "fail", "%s: the compiler %s:\n%s" % (
                    label, "fails" if cp.returncode else "is not silent", cp.stdout[-1500:])
            rp = simulate(exe, trace)
            if rp is None:
                return "fail", "%s: the simulator does not end" % label
            # A division by zero (the inputs are random) stops the simulator
            # with status 3 and its message, the earlier cycles written.
            stopped = rp.returncode == 3 and re.search(r"division by zero in .* at cycle (\d+)\n\Z", rp.stderr)
            if (rp.returncode != 0 and not stopped) or re.search(r"Sanitizer|runtime error", rp.stderr):
                return "fail", "%s: status %d on the input trace:\n%s\ninputs:\n%s" % (
                    label, rp.returncode, rp.stderr[-1500:], trace[:600])
            if stopped and rp.stdout.count("\n") != int(stopped.group(1)) - 1:
                return "fail", "%s: stopped at cycle %s after %d lines" % (
                    label, stopped.group(1), rp.stdout.count("\n"))
            outs[label] = (rp.stdout, rp.stderr, rp.returncode)
        ref = outs["gcc99"]
        for label, got in outs.items():
            if got != ref:
                return "fail", "%s and gcc99 differ:\n--- gcc99\n%s%s\n--- %s\n%s%s" % (
                    label, ref[0][:800], ref[1][:400], label, got[0][:800], got[1][:400])
        n = ref[0].count("\n")
        if n != cycles and ref[2] != 3:
            return "fail", "%d lines written for %d cycles" % (n, cycles)
        return "ran", "%d inputs, %d cycles" % (len(blocks), cycles)


def main():
    args = sys.argv[1:]
    korval, root = os.path.abspath(args[0]), os.path.abspath(args[1])
    cycles = int(args[args.index("--cycles") + 1]) if "--cycles" in args else 30
    only = args[args.index("--only") + 1] if "--only" in args else ""
    shard, shards = (int(x) for x in args[args.index("--shard") + 1].split("/")) if "--shard" in args else (0, 1)
    korval_only = "--korval-only" in args
    programs = []
    for top in ("examples", "tests"):
        for dirpath, _, files in os.walk(os.path.join(root, top)):
            programs += [os.path.join(dirpath, f) for f in files if f.endswith(".lus")]
    programs = sorted(p for p in programs if only in p)
    programs = [p for k, p in enumerate(programs) if k % shards == shard]
    results = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=1 if shards > 1 else 2) as pool:
        jobs = {pool.submit(run_program, korval, p, main_node(p, root), cycles, os.path.relpath(p, root),
                            korval_only): p
                for p in programs}
        for job in concurrent.futures.as_completed(jobs):
            results[jobs[job]] = job.result()
    counts = {"ran": 0, "refused": 0, "fail": 0}
    for p in programs:
        what, msg = results[p]
        counts[what] += 1
        rel = os.path.relpath(p, root)
        if what == "refused":
            print("refused by korval: %s (%s)" % (rel, msg))
        elif what == "fail":
            print("FAIL: %s\n%s" % (rel, msg))
    what = "written by korval" if korval_only else "compiled and run by 4 builds with the same traces"
    print("%d programs: %d %s, %d refused by korval, %d failed"
          % (len(programs), counts["ran"], what, counts["refused"], counts["fail"]))
    sys.exit(1 if counts["fail"] else 0)


if __name__ == "__main__":
    main()
