#!/usr/bin/env bash
# filewright in a real terminal (tmux, 80x25): the window layout, a pass with
# Info on a real file, and the Shell item handing the terminal to the user's
# shell (a stand-in that reads one line, which only works with the terminal's
# own line mode back) and taking it back. As root, attribute actions once more
# as an ordinary user, whom the kernel holds to the permissions.
set -u
. "$(dirname "$0")/e2e_lib.sh"
bin=$1
. "$(dirname "$0")/need_tools.sh" tmux python3
make_scratch

printf 'hello\n' > "$tmp/memo.txt"
printf 'other\n' > "$tmp/other.txt"
cat > "$tmp/fake_shell" <<'SH'
#!/bin/sh
echo "stand-in shell: type a line"
read line
echo "$line" > shell_marker
SH
chmod +x "$tmp/fake_shell"

tmux_start "cd '$tmp'; stty -a > before; SHELL='$tmp/fake_shell' '$bin'; rc=\$?; stty -a > after; echo \$rc > rc.new; mv rc.new rc; sleep 60"

wait_for "Enter name of file --->" && tm send-keys -t t 'memo.txt' Enter
wait_for "File Manipulation" && tm send-keys -t t i
wait_for "Is there another file ?"
pane > "$tmp/screen1"
python3 - "$tmp/screen1" <<'PY' || fail=1
import sys
rows = open(sys.argv[1], encoding="utf-8").read().split("\n")
rows = (rows + [""] * 25)[:25]
rows = [r.ljust(80) for r in rows]
bad = []
def at(r, c, text):
    if rows[r][c:c + len(text)] != text:
        bad.append(f"row {r} col {c}: want {text!r}, got {rows[r][c:c + len(text)]!r}")
for top, left, bottom, right, title, col in [
        (1, 13, 3, 63, "PROGRAM", 35), (5, 3, 7, 79, "Input", 39),
        (8, 26, 17, 46, "File Manipulation", 28), (18, 40, 23, 79, "Action", 57),
        (20, 3, 23, 35, "Filename", 15)]:
    at(top, left, "╔" + "═" * (col - left - 1) + title + "═" * (right - col - len(title)) + "╗")
    at(bottom, left, "╚" + "═" * (right - left - 1) + "╝")
    for r in range(top + 1, bottom):
        at(r, left, "║"); at(r, right, "║")
at(2, 14, "Edwin Vorley's Filewright version 5.3")
at(6, 4, "Is there another file ? ")
at(9, 27, " Archive"); at(14, 27, " Info"); at(16, 27, " Delete file date")
at(19, 41, "Year of the file ->")
at(20, 41, "The file's size is ->     6")
at(21, 41, "The attribute number of file ->0020")
at(22, 41, "This is a normal, archived file.")
at(21, 4, "memo.txt")
for r in (0, 4, 24):
    if rows[r].strip():
        bad.append(f"row {r} not blank: {rows[r]!r}")
for b in bad:
    print("FAIL:", b)
sys.exit(1 if bad else 0)
PY

# Another pass: Shell, reached with End and Up, then Enter. The new name in
# the name box shows the menu is up.
tm send-keys -t t y
wait_for "Enter name of file --->" && tm send-keys -t t 'other.txt' Enter
wait_for "║other.txt" && tm send-keys -t t End Up Enter
wait_for "stand-in shell: type a line" && tm send-keys -t t 'back again' Enter
wait_for_file "$tmp/shell_marker"
[ "$(cat "$tmp/shell_marker" 2>/dev/null)" = "back again" ] || { echo "FAIL: the shell did not get its line"; fail=1; }
wait_for "Is there another file ?"
pane | grep -qF "Shell out to DOS" || { echo "FAIL: Shell out to DOS not shown"; fail=1; }
# Only the input box is drawn again: the shell's own line stays.
pane | grep -qF "stand-in shell: type a line" || { echo "FAIL: the shell's output was drawn over"; fail=1; }
tm send-keys -t t n
wait_for_file "$tmp/rc"
[ "$(cat "$tmp/rc")" = 0 ] || { echo "FAIL: exit code $(cat "$tmp/rc")"; fail=1; }
cmp -s "$tmp/before" "$tmp/after" || { echo "FAIL: terminal settings changed"; diff "$tmp/before" "$tmp/after"; fail=1; }

# As an ordinary user: System takes every write bit away, Normal gives the
# owner's back; user.DOSATTRIB follows.
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null && command -v getfattr >/dev/null; then
  own="$tmp/nobody"
  mkdir "$own" && printf 'x\n' > "$own/f" && chmod 644 "$own/f" && chmod 755 "$tmp" "$own"
  chown -R 65534:65534 "$own"
  # A copy the ordinary user can run, whatever the permissions of the build tree.
  cp "$bin" "$tmp/filewright" && chmod 755 "$tmp/filewright"
  tmux_start "cd '$own'; setpriv --reuid=65534 --regid=65534 --clear-groups '$tmp/filewright'; echo \$? > '$tmp/rc2'; sleep 60"
  for step in "s 444 0x7" "n 644 0x0"; do
    set -- $step
    # The keys wait in the terminal until the menu reads them.
    wait_for "Enter name of file --->" && tm send-keys -t t f Enter "$1"
    wait_for "Is there another file ?"
    [ "$(stat -c %a "$own/f")" = "$2" ] || { echo "FAIL: mode after $1: $(stat -c %a "$own/f")"; fail=1; }
    got=$(getfattr --only-values -n user.DOSATTRIB "$own/f" 2>/dev/null)
    [ "$got" = "$3" ] || { echo "FAIL: user.DOSATTRIB after $1: '$got'"; fail=1; }
    tm send-keys -t t "$([ "$1" = n ] && echo n || echo y)"
  done
  wait_for_file "$tmp/rc2"
  [ "$(cat "$tmp/rc2" 2>/dev/null)" = 0 ] || { echo "FAIL: exit code as an ordinary user"; fail=1; }
fi

[ $fail -eq 0 ] && echo "filewright terminal: all passed"
exit $fail
