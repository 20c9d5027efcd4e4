#!/usr/bin/env python3
"""Front-end speed and memory benchmark.

  bench/run_speed_bench.py BUILD_DIR [WORK_DIR [N...]]   (default N: 1e4 1e5 1e6)

For each shape of gen_speed_bench.py and each size N (equations), times
  - `wc -w FILE`                 (the yardstick, timed in the same run),
  - `parse_bench FILE`           (scanner, grammar and tree: the parse alone),
  - `korval FILE main`           (parse plus net construction, no output),
as CPU time (user + system, from wait4; the best of at least three runs)
and prints MB/s, the ratio to wc -w, the peak resident memory of the
korval run and that peak divided by N (bytes per equation).
"""
import os
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))


def run(cmd):
    """CPU seconds and peak resident KB of one run (output discarded)."""
    with open(os.devnull, "wb") as null:
        p = subprocess.Popen(cmd, stdout=null, stderr=subprocess.PIPE)
        _, status, ru = os.wait4(p.pid, 0)
        err = p.stderr.read().decode(errors="replace")
        p.stderr.close()
    if status != 0:
        print(f"FAILED ({status}): {' '.join(cmd)}\n{err[-400:]}", file=sys.stderr)
    return ru.ru_utime + ru.ru_stime, ru.ru_maxrss


def best(cmd):
    """Best CPU time of at least three runs, more while they add up to less
    than 0.3 s (at most 20 runs). The kernel's share of a run (zeroing the
    pages it touches) varies several-fold between runs on a shared machine,
    so a single run is no measure."""
    t, kb = run(cmd)
    spent, runs = t, 1
    while (spent < 0.3 or runs < 3) and runs < 20:
        u, k = run(cmd)
        t, kb = min(t, u), max(kb, k)
        spent += u
        runs += 1
    return t, kb


def main():
    build = os.path.abspath(sys.argv[1])
    work = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else "/tmp/korval-speed-bench"
    sizes = [int(float(a)) for a in sys.argv[3:]] or [10**4, 10**5, 10**6]
    subprocess.check_call([sys.executable, os.path.join(HERE, "gen_speed_bench.py"), work] + [str(n) for n in sizes])
    korval = os.path.join(build, "src", "korval")
    parse = os.path.join(build, "bench", "parse_bench")
    print(f"{'shape':6} {'N':>8} {'MB':>6} | {'wc MB/s':>8} | {'parse MB/s':>10} {'x wc':>5} | "
          f"{'build MB/s':>10} {'x wc':>5} | {'peak MB':>8} {'B/eq':>6}")
    for n in sizes:
        for shape in ("nodes", "eqs", "sum"):
            f = os.path.join(work, f"{shape}_{n}.lus")
            mb = os.path.getsize(f) / 1e6
            wc, _ = best(["wc", "-w", f])
            p, _ = best([parse, f])
            b, kb = best([korval, f, "main"])
            rate = lambda t: mb / t if t > 0 else float("inf")
            print(f"{shape:6} {n:>8} {mb:6.1f} | {rate(wc):8.1f} | {rate(p):10.1f} {p / wc:5.1f} | "
                  f"{rate(b):10.1f} {b / wc:5.1f} | {kb / 1024:8.0f} {kb * 1024 / n:6.0f}", flush=True)
    print("(CPU time, user + system; x wc = time over that of wc -w on the same file)")


if __name__ == "__main__":
    main()
