#!/usr/bin/env python3
"""Reads a waveform (VCD) written by a korval simulator back and checks that
it holds, cycle by cycle, the values of the batch output lines of the same
run: the outputs are the last M values declared in the header (M = words
per output line), bool as 0/1, int as 32-bit two's complement, real with
17 significant digits, and "-" for no value (x).

    vcd_check.py FILE.vcd STDOUT-FILE
"""
import sys


def main():
    vcd_path, out_path = sys.argv[1], sys.argv[2]
    lines = [l.split() for l in open(out_path).read().splitlines()]
    tokens = open(vcd_path).read().split()
    variables = []  # (id, kind, name)
    i = 0
    while tokens[i] != "$enddefinitions":
        if tokens[i] == "$var":
            kind, size, ident, name = tokens[i + 1:i + 5]
            variables.append((ident, kind, name))
            i += 6
        else:
            i += 1
    i += 2
    m = len(lines[0]) if lines else 0
    outputs = variables[len(variables) - m:] if m else []
    kinds = {ident: kind for ident, kind, _ in variables}
    values = {}
    cycles = []  # values at each time step
    time = None

    def close_step():
        if time is not None:
            cycles.append(dict(values))

    while i < len(tokens):
        t = tokens[i]
        if t.startswith("#"):
            close_step()
            time = int(t[1:])
            i += 1
        elif t[0] in "br":
            ident = tokens[i + 1]
            values[ident] = t
            i += 2
        else:
            values[t[1:]] = t[0]
            i += 1
    # The last marker only ends the last cycle.
    failures = 0
    if len(cycles) != len(lines):
        print(f"{len(cycles)} time steps for {len(lines)} output lines")
        return 1
    for k, (line, step) in enumerate(zip(lines, cycles)):
        got = []
        for ident, kind, _ in outputs:
            v = step.get(ident, "x")
            if v in ("x", "bx", "rnan"):
                got.append("-")
            elif v.startswith("b"):
                n = int(v[1:], 2)
                got.append(str(n - (1 << 32) if n >= 1 << 31 else n))
            elif v.startswith("r"):
                # The same text as the output line (the shortest that reads
                # back as the value); not a number without its sign.
                got.append("nan" if float(v[1:]) != float(v[1:]) else v[1:])
            else:
                got.append(v)
        if got != line:
            print(f"cycle {k + 1}: waveform {' '.join(got)}, output line {' '.join(line)}")
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
