#!/usr/bin/env python3
"""Times scrivo2 converting a large text file to C, side by side with `tr`
(one streaming pass through user space) and an equivalent `sed` one-liner,
and reports the peak memory of scrivo2 (GNU time) for a 1 MB and a 100 MB input.

    bench/convert_bench.py [path/to/scrivo2] [size_mb]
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


def make_text(path, size):
    rnd = random.Random(1234)
    words = [w.encode() for w in "the quick brown fox jumps over a lazy dog while seven bold wizards quietly hum".split()]
    with open(path, "wb") as f:
        written = 0
        while written < size:
            chunk = []
            for _ in range(2000):
                target = rnd.randint(20, 120)
                line = b""
                while len(line) < target:
                    line += rnd.choice(words) + b" "
                chunk.append(line[:target] + b"\r\n")
            data = b"".join(chunk)
            f.write(data)
            written += len(data)


def run(cmd, stdin_bytes=None, stdin_path=None, stdout_path=os.devnull, cwd=None):
    start = time.perf_counter()
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.PIPE
    with open(stdout_path, "wb") as out:
        p = subprocess.Popen(cmd, stdin=stdin, stdout=out, cwd=cwd)
        if stdin_bytes is not None:
            p.communicate(stdin_bytes)
        p.wait()
    elapsed = time.perf_counter() - start
    return elapsed, None


def best(n, fn):
    return min(fn() for _ in range(n))


def main():
    with tempfile.TemporaryDirectory(dir=os.environ.get("BENCH_DIR")) as d:
        small = os.path.join(d, "small.txt")
        big = os.path.join(d, "big.txt")
        make_text(small, 1 << 20)
        make_text(big, SIZE_MB << 20)
        out = os.path.join(d, "out.c")
        script = lambda name: f"c{name}\r\nout.c\r\n".encode()

        t_scrivo = best(3, lambda: run([BIN], stdin_bytes=script("big.txt"), cwd=d)[0])
        t_tr = best(3, lambda: run(["tr", "a", "b"], stdin_path=big, stdout_path=out)[0])
        t_sed = best(1, lambda: run(["sed", "-e", r"s/\r$//", "-e", r's/.*/printf("&\\n");/'],
                                    stdin_path=big, stdout_path=out)[0])
        # Peak memory through GNU time: a small C parent, so that the figure
        # is scrivo2's own and not inherited from this interpreter's fork.
        def peak_kib(name):
            r = subprocess.run(["/usr/bin/time", "-f", "%M", BIN], input=script(name),
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, cwd=d)
            return int(r.stderr.decode().strip().splitlines()[-1])
        rss_small = peak_kib("small.txt")
        rss_big = peak_kib("big.txt")

        print(f"input: {SIZE_MB} MB of lines of 20 to 120 characters")
        print(f"scrivo2 to C : {t_scrivo:7.3f} s")
        print(f"tr a b       : {t_tr:7.3f} s   (scrivo2 / tr  = {t_scrivo / t_tr:5.2f}, limit 2)")
        print(f"sed one-liner: {t_sed:7.3f} s   (sed / scrivo2 = {t_sed / t_scrivo:5.1f}, at least 10)")
        print(f"peak memory  : {int(rss_small) / 1024:5.1f} MB for 1 MB, {int(rss_big) / 1024:5.1f} MB for {SIZE_MB} MB (limit 8)")


if __name__ == "__main__":
    main()
