#!/usr/bin/env python3
"""Times scrivo2 converting a large text file to C, file to file, side by
side with `tr a b` on the same file (one streaming pass through user space)
and an equivalent `sed` one-liner, and reports the peak memory of scrivo2
for a 1 MB and a large input.

The text is CR LF lines of words, about one line in twenty holding an
apostrophe or a double quote, so that the escaping path is taken too. Every
run starts with no output file, as a build does; the best of several runs
is shown, wall time and CPU time (user + system) apart.

    bench/convert_bench.py [path/to/scrivo2] [size_mb] [runs]
"""
import os
import random
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BIN = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build/release/bin/scrivo2")
SIZE_MB = int(sys.argv[2]) if len(sys.argv) > 2 else 100
RUNS = int(sys.argv[3]) if len(sys.argv) > 3 else 7

WORDS = "the quick brown fox jumps over a lazy dog while seven bold wizards quietly hum".split()
QUOTED = ["it's", "don't", '"quoted"', "O'Neil", "'single'", 'say "hi"']


def make_text(path, size):
    rnd = random.Random(1234)
    with open(path, "wb") as f:
        written = 0
        while written < size:
            chunk = []
            for _ in range(2000):
                target = rnd.randint(20, 120)
                line = rnd.choice(QUOTED) + " " if rnd.randrange(20) == 0 else ""
                while len(line) < target:
                    line += rnd.choice(WORDS) + " "
                chunk.append(line[:target].encode() + b"\r\n")
            data = b"".join(chunk)
            f.write(data)
            written += len(data)


def timed(cmd, stdin_path=None, stdout_path=None, remove=None):
    """Wall and CPU seconds of one run."""
    if remove and os.path.exists(remove):
        os.remove(remove)
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    stdout = open(stdout_path, "wb") if stdout_path else subprocess.DEVNULL
    start = time.perf_counter()
    p = subprocess.Popen(cmd, stdin=stdin, stdout=stdout)
    _, status, usage = os.wait4(p.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit(f"{cmd[0]} failed: status {status}")
    return wall, usage.ru_utime + usage.ru_stime


def peak_kib(cmd):
    """Peak memory through GNU time, a small C parent: a child forked from
    this interpreter would count the interpreter's pages until its exec."""
    r = subprocess.run(["/usr/bin/time", "-f", "%M"] + cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return int(r.stderr.decode().strip().splitlines()[-1])


def main():
    with tempfile.TemporaryDirectory(dir=os.environ.get("BENCH_DIR")) as d:
        small = os.path.join(d, "small.txt")
        big = os.path.join(d, "big.txt")
        make_text(small, 1 << 20)
        make_text(big, SIZE_MB << 20)
        out_c = os.path.join(d, "out.c")
        out_tr = os.path.join(d, "out.tr")

        # Side by side: one run of each in turn, so that both see the same
        # state of the machine.
        scrivo, tr = [], []
        for _ in range(RUNS):
            scrivo.append(timed([BIN, "-l", "c", big, out_c], remove=out_c))
            tr.append(timed(["tr", "a", "b"], stdin_path=big, stdout_path=out_tr, remove=out_tr))
        s_wall, s_cpu = min(r[0] for r in scrivo), min(r[1] for r in scrivo)
        t_wall, t_cpu = min(r[0] for r in tr), min(r[1] for r in tr)
        sed = timed(["sed", "-e", r"s/\r$//", "-e", r's/.*/printf("&\\n");/'], stdin_path=big, stdout_path=out_tr)
        peak_small = peak_kib([BIN, "-l", "c", small, out_c])
        peak_big = peak_kib([BIN, "-l", "c", big, out_c])

        print(f"input: {SIZE_MB} MB of CR LF lines of 20 to 120 characters, one in twenty with a quote")
        print(f"scrivo2 -l c : {s_wall:6.3f} s wall  {s_cpu:6.3f} s CPU")
        print(f"tr a b       : {t_wall:6.3f} s wall  {t_cpu:6.3f} s CPU")
        print(f"  scrivo2 / tr: wall {s_wall / t_wall:4.2f} (at most 0.6), CPU {s_cpu / t_cpu:4.2f} (at most 1)")
        print(f"sed one-liner: {sed[0]:6.3f} s wall  ({sed[0] / s_wall:4.1f} times scrivo2)")
        print(f"peak memory  : {peak_small / 1024:4.1f} MB for 1 MB, {peak_big / 1024:4.1f} MB for {SIZE_MB} MB "
              f"(under 8)")


if __name__ == "__main__":
    main()
