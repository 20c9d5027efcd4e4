#!/usr/bin/env python3
"""Draws the waveforms of a VCD file written by a korval simulator as a
PostScript picture, and as PNG through Ghostscript.

    vcd_picture.py FILE.vcd OUT.png

One row per value: a line high or low for a bool, boxes with the value for
an int or a real, grey where there is no value (x).
"""
import subprocess
import sys


def read_vcd(path):
    tokens = open(path).read().split()
    variables, i = [], 0
    while tokens[i] != "$enddefinitions":
        if tokens[i] == "$var":
            variables.append((tokens[i + 3], tokens[i + 1], tokens[i + 4]))
            i += 6
        else:
            i += 1
    i += 2
    values, steps, time = {}, [], None
    while i < len(tokens):
        t = tokens[i]
        if t.startswith("#"):
            if time is not None:
                steps.append(dict(values))
            time = int(t[1:])
            i += 1
        elif t[0] in "br":
            values[tokens[i + 1]] = t
            i += 2
        else:
            values[t[1:]] = t[0]
            i += 1
    return variables, steps


def text_of(v):
    if v in ("x", "bx", "rnan"):
        return None
    if v.startswith("b"):
        n = int(v[1:], 2)
        return str(n - (1 << 32) if n >= 1 << 31 else n)
    if v.startswith("r"):
        return "%g" % float(v[1:])
    return v


def main():
    variables, steps = read_vcd(sys.argv[1])
    step_w, row_h, left = 44, 26, 70
    width = left + step_w * len(steps) + 10
    height = row_h * len(variables) + 30
    ps = ["%!PS-Adobe-3.0 EPSF-3.0", f"%%BoundingBox: 0 0 {width} {height}",
          "/Helvetica findfont 10 scalefont setfont", "1 setlinewidth"]
    for k in range(len(steps)):
        x = left + k * step_w
        ps.append(f"0.85 setgray {x} 0 moveto {x} {height - 18} lineto stroke 0 setgray")
        ps.append(f"{x + 3} {height - 12} moveto ({k + 1}) show")
    for r, (ident, kind, name) in enumerate(variables):
        y = height - 30 - (r + 1) * row_h + 6
        ps.append(f"4 {y + 5} moveto ({name}) show")
        for k, step in enumerate(steps):
            x = left + k * step_w
            v = step.get(ident, "x")
            t = text_of(v)
            if t is None:
                ps.append(f"0.7 setgray {x} {y} {step_w} 14 rectfill 0 setgray")
            elif kind == "wire" and v in ("0", "1"):
                yy = y + (14 if v == "1" else 0)
                ps.append(f"{x} {yy} moveto {x + step_w} {yy} lineto stroke")
                prev = steps[k - 1].get(ident) if k else None
                if prev in ("0", "1") and prev != v:
                    ps.append(f"{x} {y} moveto {x} {y + 14} lineto stroke")
            else:
                ps.append(f"{x + 1} {y} {step_w - 2} 14 rectstroke")
                ps.append(f"{x + 4} {y + 4} moveto ({t}) show")
    ps.append("showpage")
    eps = sys.argv[2] + ".eps"
    with open(eps, "w") as f:
        f.write("\n".join(ps) + "\n")
    subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop",
                    "-sDEVICE=png16m", "-r96", "-sOutputFile=" + sys.argv[2], eps], check=True)


if __name__ == "__main__":
    main()
