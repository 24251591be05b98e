#!/usr/bin/env python3
"""Peak memory (maximum resident set size) of tobasic converting one line of
double quotes, each of which becomes ten characters, for a 1 MB and a 100 MB
line: through the dialogue (the name piped in) and through the command line.
Memory should stay the same whatever the line's length.

    bench/tobasic_memory.py [path/to/tobasic] [size_mb]
"""
import os
import resource
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BIN = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build/release/bin/tobasic")
SIZE_MB = int(sys.argv[2]) if len(sys.argv) > 2 else 100


def peak_of(cmd, cwd, stdin_bytes=None):
    """Runs cmd in a child of its own and gives (seconds, peak RSS in MB, exit code)."""
    r, w = os.pipe()
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        os.close(r)
        os.chdir(cwd)
        if stdin_bytes is not None:
            sr, sw = os.pipe()
            os.write(sw, stdin_bytes)
            os.close(sw)
            os.dup2(sr, 0)
        devnull = os.open(os.devnull, os.O_WRONLY)
        os.dup2(devnull, 1)
        os.execv(cmd[0], cmd)
    os.close(w)
    _, status, usage = os.wait4(pid, 0)
    os.close(r)
    return time.perf_counter() - start, usage.ru_maxrss / 1024.0, os.waitstatus_to_exitcode(status)


def main():
    with tempfile.TemporaryDirectory() as d:
        print(f"tobasic: one line of double quotes ({BIN})")
        for mb in (1, SIZE_MB):
            path = os.path.join(d, "quotes.txt")
            with open(path, "wb") as f:
                f.write(b'"' * (mb << 20))
            for how, cmd, stdin in (("dialogue", [BIN], b"quotes.txt\r"),
                                    ("command line", [BIN, "quotes.txt"], None)):
                secs, peak, code = peak_of(cmd, d, stdin)
                out = os.path.getsize(os.path.join(d, "quotes.BAS"))
                print(f"  {mb:4d} MB line, {how:12s}: peak {peak:7.1f} MB, {secs:6.2f} s, "
                      f"exit {code}, output {out / (1 << 20):7.1f} MB")
                os.remove(os.path.join(d, "quotes.BAS"))


if __name__ == "__main__":
    main()
