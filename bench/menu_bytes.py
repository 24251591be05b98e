#!/usr/bin/env python3
"""Bytes a terminal receives for one highlight move in a menu.

Runs a program in a pseudo-terminal of 80x25, waits until its first screen
is drawn, sends one Down arrow (SS3 form) and counts the bytes that come
back until the output is quiet again; then a SIGWINCH (the window resized)
and the bytes of the whole repaint that follows. Run for scrivo3's language
menu and for dialog --menu with the same seven items, in one go.

usage: menu_bytes.py PATH-TO-scrivo3
"""
import fcntl
import os
import pty
import select
import shutil
import signal
import struct
import sys
import termios
import time

QUIET = 0.4  # seconds without output that count as "done drawing"
ITEMS = ["Modula-2", "Pascal", "Lisp", "C", "QuickBasic", "GW Basic", "DOS batch file"]


def read_until_quiet(fd, quiet=QUIET, limit=10.0):
    """Output until `quiet` seconds pass without any, once the first byte has
    come (a program slow to start on a loaded machine is waited for)."""
    data = b""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        wait = quiet if data else max(0.0, end - time.monotonic())
        ready, _, _ = select.select([fd], [], [], wait)
        if not ready:
            break
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        data += chunk
    return data


def measure(argv, cwd):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(cwd)
        os.environ["TERM"] = "xterm"
        os.environ.setdefault("LANG", "C.UTF-8")
        try:
            os.execvp(argv[0], argv)
        finally:
            os._exit(127)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    first = read_until_quiet(fd, limit=5.0)
    os.write(fd, b"\x1bOB")
    move = read_until_quiet(fd)
    os.kill(pid, signal.SIGWINCH)
    repaint = read_until_quiet(fd)
    os.write(fd, b"\x1b")
    leave = read_until_quiet(fd, quiet=1.5)  # curses waits for its escape delay
    try:
        os.kill(pid, 15)
    except ProcessLookupError:
        pass
    _, status = os.waitpid(pid, 0)
    os.close(fd)
    started = not (os.WIFEXITED(status) and os.WEXITSTATUS(status) == 127)
    return first, move, leave, repaint, started


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    scrivo3 = os.path.abspath(sys.argv[1])
    if not os.access(scrivo3, os.X_OK):
        print("menu_bytes: no program %s to measure (build it first)" % scrivo3, file=sys.stderr)
        return 1
    if shutil.which("dialog") is None:
        print("menu_bytes: dialog is not installed (package dialog): nothing to compare with", file=sys.stderr)
        return 1
    cwd = os.getcwd()
    ours = measure([scrivo3], cwd)
    theirs = measure(["dialog", "--no-items", "--menu", "Language choice", "0", "0", "7"] + ITEMS, cwd)
    # A program that did not start, or drew nothing, measured nothing: no
    # verdict can come of it.
    for name, got in (("scrivo3", ours), ("dialog", theirs)):
        if not got[4] or not got[0] or not got[1]:
            print("menu_bytes: %s measured nothing (it did not start, draw its menu or move the highlight)" % name,
                  file=sys.stderr)
            return 1
    print("                       scrivo3   dialog --menu")
    print("first screen        %9d %12d" % (len(ours[0]), len(theirs[0])))
    print("one highlight move  %9d %12d" % (len(ours[1]), len(theirs[1])))
    print("Esc (menu closed)   %9d %12d" % (len(ours[2]), len(theirs[2])))
    print("repaint (SIGWINCH)  %9d %12d" % (len(ours[3]), len(theirs[3])))
    if "-v" in os.environ.get("MENU_BYTES_FLAGS", ""):
        print("scrivo3 move:", repr(ours[1]))
        print("dialog move: ", repr(theirs[1]))
    ok = 2 * len(ours[1]) <= len(theirs[1])
    print("highlight move: %s" % ("at most half of dialog's" if ok else "MORE than half of dialog's"))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
