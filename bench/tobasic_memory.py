#!/usr/bin/env python3
"""Peak memory (maximum resident set size, as GNU time reports it) of
tobasic converting one line of double quotes, each of which becomes ten
characters, for a 1 MB, a 30 MB and a large line: through the dialogue (the
name piped in, every line shown on standard output) and through the command
line. Then the 30 MB line through the dialogue once more under
`ulimit -v 300000` (300 MB of address space), which it must convert.
Memory should stay the same whatever the line's length, under 8 MB.

GNU time is the parent because a child forked from this interpreter would
count the interpreter's pages until its exec.

    bench/tobasic_memory.py [path/to/tobasic] [size_mb]

Exit status 0 when every run converted its line within 8 MB, 1 otherwise.
"""
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BIN = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build/release/bin/tobasic")
SIZE_MB = int(sys.argv[2]) if len(sys.argv) > 2 else 100
GNU_TIME = "/usr/bin/time"
LIMIT_KB = 8 * 1024


def run(cmd, cwd, stdin_bytes, address_kb=None):
    """(seconds, peak KiB, exit code) of cmd under GNU time, in cwd."""
    if address_kb:
        cmd = ["/bin/sh", "-c", f'ulimit -v {address_kb} && exec "$@"', "sh"] + cmd
    start = time.perf_counter()
    r = subprocess.run([GNU_TIME, "-f", "peak %M"] + cmd, cwd=cwd, input=stdin_bytes,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    secs = time.perf_counter() - start
    lines = r.stderr.decode(errors="replace").splitlines()
    peak = int(lines[-1].split()[1]) if lines and lines[-1].startswith("peak ") else None
    return secs, peak, r.returncode


def main():
    if not os.access(BIN, os.X_OK):
        sys.exit(f"tobasic_memory: no program {BIN}: nothing measured")
    if not os.access(GNU_TIME, os.X_OK):
        sys.exit(f"tobasic_memory: {GNU_TIME} is needed (Debian package time)")
    bad = 0
    with tempfile.TemporaryDirectory() as d:
        print(f"tobasic: one line of double quotes ({BIN})")
        runs = [(mb, how, limit) for mb in sorted({1, 30, SIZE_MB}) for how in ("dialogue", "command line")
                for limit in (None,)]
        runs.append((30, "dialogue", 300000))
        for mb, how, limit in runs:
            path = os.path.join(d, "quotes.txt")
            if not os.path.exists(path) or os.path.getsize(path) != mb << 20:
                with open(path, "wb") as f:
                    f.write(b'"' * (mb << 20))
            cmd, stdin = ([BIN], b"quotes.txt\r") if how == "dialogue" else ([BIN, "quotes.txt"], None)
            secs, peak, code = run(cmd, d, stdin, limit)
            out_path = os.path.join(d, "quotes.BAS")
            out = os.path.getsize(out_path) if os.path.exists(out_path) else 0
            if os.path.exists(out_path):
                os.remove(out_path)
            ok = code == 0 and peak is not None and peak < LIMIT_KB and out > 10 * (mb << 20)
            bad += not ok
            where = f", ulimit -v {limit}" if limit else ""
            print(f"  {mb:4d} MB line, {how + where:30s}: peak {peak / 1024 if peak else 0:5.1f} MB, "
                  f"{secs:6.2f} s, exit {code}, output {out / (1 << 20):7.1f} MB  {'ok' if ok else 'MISSED'}")
    if bad:
        sys.exit(f"tobasic_memory: {bad} runs failed or took 8 MB or more")


if __name__ == "__main__":
    main()
