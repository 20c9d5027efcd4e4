#!/usr/bin/env python3
"""Shrinks a failing case found by gen_lustre.py.

  python3 tests/fuzz/reduce.py KORVAL CASE.lus TEXT [OPTION...]

Keeps removing lines, then tokens, from CASE.lus while the run
"KORVAL CASE.lus main OPTION..." still writes TEXT on stderr (or stdout),
and writes the result to CASE.min.lus.
"""
import re
import subprocess
import sys


def fails(korval, text, want, opts):
    path = "/tmp/korval-reduce.lus"
    with open(path, "w") as f:
        f.write(text)
    try:
        p = subprocess.run([korval, path, "main"] + opts, capture_output=True,
                           timeout=20)
    except subprocess.TimeoutExpired:
        return want == "timeout"
    out = (p.stderr + p.stdout).decode(errors="replace")
    return want in out or (want.startswith("signal") and p.returncode < 0)


def shrink(parts, joiner, test):
    n = 2
    while len(parts) >= 2:
        chunk = max(1, len(parts) // n)
        done = False
        for i in range(0, len(parts), chunk):
            cand = parts[:i] + parts[i + chunk:]
            if test(joiner.join(cand)):
                parts = cand
                n = max(n - 1, 2)
                done = True
                break
        if not done:
            if chunk == 1:
                break
            n = min(len(parts), n * 2)
    return parts


def main():
    korval, case, want = sys.argv[1:4]
    opts = sys.argv[4:]
    text = open(case).read()
    test = lambda t: fails(korval, t, want, opts)
    if not test(text):
        sys.exit("the case does not fail as asked")
    lines = shrink(text.split("\n"), "\n", test)
    text = "\n".join(lines)
    toks = re.findall(r"--%[^\n]*\n|\d+\.\d*(?:[eE][-+]?\d+)?|\d+[eE][-+]?\d+|\w+|\.\.|\.%|->|=>|<>|<=|>=|\*\*|\S|\n", text)
    toks = shrink(toks, " ", test)
    text = " ".join(toks)
    with open(case.replace(".lus", "") + ".min.lus", "w") as f:
        f.write(text + "\n")
    print(text)


if __name__ == "__main__":
    main()
