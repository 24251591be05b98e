#!/usr/bin/env python3
"""Times every scrivo2 language and tobasic side by side with `cat` and
`tr a b`, in one run, and prints one table.

Two texts of the same size (100 MB unless told): prose (CR LF lines of 20
to 120 characters, some holding a double quote, an apostrophe or a `%`) and
10-character lines (CR LF). Three destinations: a file on the build's disk,
a file on tmpfs (/dev/shm), and /dev/null (standard output). A file
destination's input lies beside it (tobasic writes beside its input); every
run starts with no output file, as a build does, and with nothing left for
the disk to write (sync). Each round runs every
command once in turn, so that all see the same state of the machine; the
best of the rounds is shown, wall time and CPU time (user + system).

Peak memory is the maximum resident set size that GNU time reports (a small
C parent: a child forked from this interpreter would count the interpreter's
pages until its exec), the largest of the rounds.

Ratios: "/tr" and "/cat" to those commands on the same text and
destination; "/ref" to `scrivo2 -l c` (for tobasic: `scrivo2 -l b`);
"/prose" of a 10-character-line row to the same command on prose. The
last column checks the targets: every language within 1.25 of -l c,
tobasic within 1.25 of -l b, -l c on prose to /dev/null at most 0.8 of tr
and file to file on tmpfs at most 1.6 of cat, 10-character lines at most 2
of prose, memory under 8 MB. GW-BASIC's line numbers end after a few thousand lines,
so its rows say how far it went and take no part in the checks.

    bench/convert_bench.py [BIN_DIR] [SIZE_MB] [ROUNDS]

BIN_DIR holds scrivo2 and tobasic (default build/release/bin). Exit status
0 when every command ran, 1 when one failed or nothing was measured.
BENCH_DIR puts the disk files elsewhere than beside BIN_DIR's build.
"""
import os
import random
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BIN_DIR = os.path.abspath(sys.argv[1]) if len(sys.argv) > 1 else os.path.join(ROOT, "build/release/bin")
SIZE_MB = int(sys.argv[2]) if len(sys.argv) > 2 else 100
ROUNDS = int(sys.argv[3]) if len(sys.argv) > 3 else 3
GNU_TIME = "/usr/bin/time"
TMPFS = "/dev/shm"

LANGUAGES = ["m", "p", "l", "c", "b", "g", "d"]
WORDS = "the quick brown fox jumps over a lazy dog while seven bold wizards quietly hum".split()
MARKED = ["it's", "don't", '"quoted"', "O'Neil", "50%", "%PATH%", 'say "hi"', "100%"]


def prose_block(size):
    rnd = random.Random(1234)
    lines, n = [], 0
    while n < size:
        target = rnd.randint(20, 120)
        line = rnd.choice(MARKED) + " " if rnd.randrange(8) == 0 else ""
        while len(line) < target:
            line += rnd.choice(WORDS) + " "
        if rnd.randrange(16) == 0:
            line = line[: target // 2] + rnd.choice(MARKED) + line[target // 2 :]
        data = line[:target].encode() + b"\r\n"
        lines.append(data)
        n += len(data)
    return b"".join(lines)


def short_block(size):
    rnd = random.Random(4321)
    letters = "abcdefghij klmnopqrstuvwxyz"
    return b"".join(("".join(rnd.choice(letters) for _ in range(10)) + "\r\n").encode()
                    for _ in range(size // 12))


def write_text(path, block, size):
    """size bytes made of copies of block (4 MB of its own lines), whole lines only."""
    with open(path, "wb") as f:
        left = size
        while left >= len(block):
            f.write(block)
            left -= len(block)
        f.write(block[: block.rfind(b"\n", 0, left) + 1])


def commands(src, dest, dest_dir):
    """(name, argv, stdin path, stdout path, output file to remove, reference name) for every command."""
    scrivo2, tobasic = os.path.join(BIN_DIR, "scrivo2"), os.path.join(BIN_DIR, "tobasic")
    out = None if dest == "null" else os.path.join(dest_dir, "out")
    stdout = os.devnull if dest == "null" else out
    rows = [("cat", ["cat", src], None, stdout, out, None),
            ("tr a b", ["tr", "a", "b"], src, stdout, out, None)]
    for lang in LANGUAGES:
        rows.append((f"scrivo2 -l {lang}", [scrivo2, "-l", lang, src, out or "-"],
                     None, None if out else os.devnull, out, None if lang == "c" else "scrivo2 -l c"))
    if out:
        bas = os.path.splitext(src)[0] + ".BAS"
        rows.append(("tobasic", [tobasic, src], None, None, bas, "scrivo2 -l b"))
    else:
        rows.append(("tobasic", [tobasic, "-"], src, os.devnull, None, "scrivo2 -l b"))
    return rows


def run_once(argv, stdin_path, stdout_path, remove):
    """(wall s, CPU s, peak KiB, exit status, last line of standard error)."""
    if remove and os.path.exists(remove):
        os.remove(remove)
    # What earlier runs left for the disk to write is written first, so that
    # no run is held back by another's writeback.
    os.sync()
    stdin = open(stdin_path, "rb") if stdin_path else subprocess.DEVNULL
    stdout = open(stdout_path, "wb") if stdout_path else subprocess.DEVNULL
    with tempfile.TemporaryFile() as err:
        start = time.perf_counter()
        try:
            p = subprocess.Popen([GNU_TIME, "-f", "peak %M", "--"] + argv, stdin=stdin, stdout=stdout, stderr=err)
        except OSError as e:
            return None, None, None, 127, str(e)
        _, status, usage = os.wait4(p.pid, 0)
        wall = time.perf_counter() - start
        err.seek(0)
        lines = err.read().decode(errors="replace").splitlines()
    for f in (stdin, stdout):
        if f is not subprocess.DEVNULL:
            f.close()
    peak = None
    if lines and lines[-1].startswith("peak "):
        peak = int(lines.pop().split()[1])
    message = next((l for l in reversed(lines) if not l.startswith("Command exited")), "")
    return wall, usage.ru_utime + usage.ru_stime, peak, os.waitstatus_to_exitcode(status), message


def main():
    if not os.access(GNU_TIME, os.X_OK):
        sys.exit(f"convert_bench: {GNU_TIME} is needed for peak memory (Debian package time)")
    for prog in ("scrivo2", "tobasic"):
        if not os.access(os.path.join(BIN_DIR, prog), os.X_OK):
            sys.exit(f"convert_bench: no {prog} in {BIN_DIR}: nothing measured (build the release preset, "
                     f"or name the directory of the programs)")
    size = SIZE_MB << 20
    disk_parent = os.environ.get("BENCH_DIR") or os.path.dirname(BIN_DIR)
    dests = [("disk", disk_parent)]
    if os.path.isdir(TMPFS) and any(l.split()[1] == TMPFS and l.split()[2] == "tmpfs" for l in open("/proc/mounts")):
        dests.append(("tmpfs", TMPFS))
    else:
        print(f"convert_bench: {TMPFS} is not a tmpfs; its rows are left out", file=sys.stderr)
    dests.append(("null", None))

    blocks = {"prose": prose_block(4 << 20), "10-char": short_block(4 << 20)}
    dirs = {name: tempfile.TemporaryDirectory(prefix="convert_bench.", dir=parent)
            for name, parent in dests if parent}
    try:
        inputs = {}
        for text, block in blocks.items():
            for name, _ in dests:
                d = dirs[name].name if name in dirs else dirs["tmpfs" if "tmpfs" in dirs else "disk"].name
                path = os.path.join(d, f"{text}.txt")
                if not os.path.exists(path):
                    write_text(path, block, size)
                inputs[text, name] = path
        plan = [(text, dest, c) for text in blocks for dest, _ in dests
                for c in commands(inputs[text, dest], dest, dirs[dest].name if dest in dirs else None)]
        # Each output is removed just before the run that makes it again
        # (run_once), never long before: a file system makes a file faster
        # where one was just removed, and every command gets the same.
        results = {}
        for _ in range(ROUNDS):
            for text, dest, (name, argv, stdin, stdout, remove, _) in plan:
                r = run_once(argv, stdin, stdout, remove)
                results.setdefault((text, dest, name), []).append(r)
        report(plan, results)
    finally:
        for d in dirs.values():
            d.cleanup()


def report(plan, results):
    best, failed, measured, missed = {}, [], 0, []
    for key, runs in results.items():
        ok = [r for r in runs if r[3] == 0]
        numbers_ended = [r for r in runs if r[3] == 1 and "line numbers end" in r[4]]
        if ok or numbers_ended:
            use = ok or numbers_ended
            best[key] = (min(r[0] for r in use), min(r[1] for r in use),
                         max((r[2] or 0) for r in use), bool(numbers_ended and not ok))
            measured += 1
        else:
            failed.append((key, runs[-1]))

    print(f"{SIZE_MB} MB per text, best of {ROUNDS} rounds; programs from {BIN_DIR}")
    head = f"{'text':8} {'to':6} {'command':14} {'wall s':>7} {'CPU s':>7} {'/tr':>5} {'/cat':>5} " \
           f"{'/ref':>5} {'/prose':>6} {'peak MB':>7}  targets"
    print(head)
    print("-" * len(head))
    for text, dest, (name, _, _, _, _, ref) in plan:
        key = (text, dest, name)
        if key not in best:
            run = results[key][-1]
            print(f"{text:8} {dest:6} {name:14} failed: exit {run[3]}: {run[4]}")
            continue
        wall, cpu, peak, numbers_ended = best[key]

        def ratio(other):
            o = best.get(other)
            return wall / o[0] if o and o[0] > 0 and not numbers_ended else None

        r_tr, r_cat = ratio((text, dest, "tr a b")), ratio((text, dest, "cat"))
        r_ref = ratio((text, dest, ref)) if ref else None
        r_prose = ratio(("prose", dest, name)) if text != "prose" else None
        checks = []
        if numbers_ended:
            checks.append("line numbers ended: not comparable")
        else:
            if r_ref is not None:
                checks.append(("ok" if r_ref <= 1.25 else "MISSED") + " /ref<=1.25")
            # The /tr and /cat targets are for prose; 10-character lines have
            # theirs in /prose.
            if name == "scrivo2 -l c" and text == "prose" and dest == "null" and r_tr is not None:
                checks.append(("ok" if r_tr <= 0.8 else "MISSED") + " /tr<=0.8")
            if name == "scrivo2 -l c" and text == "prose" and dest == "tmpfs" and r_cat is not None:
                checks.append(("ok" if r_cat <= 1.6 else "MISSED") + " /cat<=1.6")
            if r_prose is not None and name not in ("cat", "tr a b"):
                checks.append(("ok" if r_prose <= 2 else "MISSED") + " /prose<=2")
            if name not in ("cat", "tr a b") and peak:
                checks.append(("ok" if peak < 8 * 1024 else "MISSED") + " mem<8")
        missed += [f"{text} {dest} {name}: {c[7:]}" for c in checks if c.startswith("MISSED")]

        def f(x, w):
            return f"{x:{w}.2f}" if x is not None else f"{'-':>{w}}"

        print(f"{text:8} {dest:6} {name:14} {wall:7.3f} {cpu:7.3f} {f(r_tr, 5)} {f(r_cat, 5)} "
              f"{f(r_ref, 5)} {f(r_prose, 6)} {f(peak / 1024 if peak else None, 7)}  {', '.join(checks)}")
    print(f"targets missed: {len(missed)}" + "".join(f"\n  {m}" for m in missed))
    if measured == 0:
        sys.exit("convert_bench: nothing was measured")
    if failed:
        for (text, dest, name), run in failed:
            print(f"convert_bench: {name} ({text}, to {dest}) failed: exit {run[3]}: {run[4]}", file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
