#!/usr/bin/env bash
# scrivo3 in a real terminal (tmux, 80x25): the menu's frame glyphs and
# highlight as the pane shows them, the keys, the exit codes, and the
# terminal's settings and cursor back as they were on every way out.
set -u
bin=$(realpath "$1")
. "$(dirname "$0")/need_tools.sh" tmux
tmp=$(mktemp -d)
run=0
sock="kestryn-screen-$$-0"
cleanup() { tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT
fail=0
export LANG=C.UTF-8 LC_ALL=C.UTF-8

pane() { tmux -L "$sock" capture-pane -p -t t "$@" 2>/dev/null; }
wait_for() {  # text on the pane, or a file
  for _ in $(seq 1 200); do
    if [ "${2:-}" = file ]; then [ -s "$1" ] && return 0
    else pane | grep -qF -- "$1" && return 0; fi
    sleep 0.1
  done
  echo "FAIL: timed out waiting for '$1'"; pane; fail=1; return 1
}
check() {  # description, then a command that must succeed
  local what=$1; shift
  "$@" || { echo "FAIL: $what"; fail=1; }
}
start() {  # columns rows
  rm -f "$tmp/rc" "$tmp/before" "$tmp/after"
  tmux -L "$sock" kill-server 2>/dev/null
  run=$((run + 1))
  sock="kestryn-screen-$$-$run"
  tmux -L "$sock" -f /dev/null new-session -d -s t -x "${1:-80}" -y "${2:-25}" \
    "cd '$tmp'; stty -a > before; '$bin' 2> err; rc=\$?; stty -a > after; echo \$rc > rc.new; mv rc.new rc; sleep 60"
}
settings_restored() {
  cmp -s "$tmp/before" "$tmp/after" || { diff "$tmp/before" "$tmp/after"; return 1; }
}
highlighted_on() {  # pane row (from 1), text that must be in reverse video there
  for _ in $(seq 1 200); do
    pane -e | sed -n "$1p" | grep -qF $'\e[7m'"$2" && return 0
    sleep 0.1
  done
  echo "FAIL: '$2' not highlighted on pane row $1"; pane -e | sed -n "$1p" | cat -v; fail=1; return 1
}
cursor_shown() { [ "$(tmux -L "$sock" display-message -p -t t '#{cursor_flag}')" = 1 ]; }

printf 'Hello\r\n' > "$tmp/hello.doc"
menu_top="                          ╔═Language choice═╗"
menu_bottom="                          ╚═════════════════╝"

# The menu as drawn, then Down and Enter: Pascal.
start
wait_for "Language choice"
check "title box on row 0" [ "$(pane | sed -n 1p)" = "$(printf '*%.0s' $(seq 62))" ]
check "top frame at row 11, column 26" [ "$(pane | sed -n 12p)" = "$menu_top" ]
check "bottom frame at row 19" [ "$(pane | sed -n 20p)" = "$menu_bottom" ]
check "item 3" [ "$(pane | sed -n 15p)" = "                          ║ Lisp            ║" ]
check "item 1 in reverse video" grep -qF $'\e[7m Modula-2        \e' <(pane -e | sed -n 13p)
check "item 2 not highlighted" bash -c "! grep -qF $'\e[7m' <<<\"\$1\"" _ "$(pane -e | sed -n 14p)"
check "cursor hidden in the menu" [ "$(tmux -L "$sock" display-message -p -t t '#{cursor_flag}')" = 0 ]
tmux -L "$sock" send-keys -t t Down
highlighted_on 14 " Pascal"
check "item 1 plain again" bash -c "! grep -qF $'\e[7m' <<<\"\$1\"" _ "$(pane -e | sed -n 13p)"
tmux -L "$sock" send-keys -t t Enter
wait_for "in>"
for _ in $(seq 1 200); do cursor_shown && break; sleep 0.1; done
check "cursor shown again behind the file prompt" cursor_shown
tmux -L "$sock" send-keys -t t 'hello.doc' Enter
wait_for "out>" && tmux -L "$sock" send-keys -t t 'work.' Enter
wait_for "$tmp/rc" file
check "exit code 0 after a conversion" [ "$(cat "$tmp/rc")" = 0 ]
check "Pascal output" grep -q "WRITELN('Hello');" "$tmp/work.PAS"
check "Pascal box at the top of a cleared screen" bash -c "[ \"\$(sed -n 1p <<<\"\$1\")\" = '******************SCRIVO-PASCAL***********************' ]" _ "$(pane)"
check "no menu left" bash -c "! grep -qF 'Language choice' <<<\"\$1\"" _ "$(pane)"
check "settings restored" settings_restored
check "cursor visible at the end" cursor_shown

# Home, End and a first letter: Q is QuickBasic.
start
wait_for "Language choice" && tmux -L "$sock" send-keys -t t End Home Q
wait_for "in>" && tmux -L "$sock" send-keys -t t 'hello.doc' Enter
wait_for "out>" && tmux -L "$sock" send-keys -t t 'q.' Enter
wait_for "$tmp/rc" file
check "QuickBasic output" grep -q 'PRINT"Hello"' "$tmp/q.BAS"

# The arrows in their SS3 form, and Space: Space, SS3 Down, SS3 Up, SS3 Down
# lands on item 3, Lisp.
start
wait_for "Language choice" && tmux -L "$sock" send-keys -t t Space
highlighted_on 14 " Pascal"
tmux -L "$sock" send-keys -t t -H 1b 4f 42
highlighted_on 15 " Lisp"
tmux -L "$sock" send-keys -t t -H 1b 4f 41
highlighted_on 14 " Pascal"
tmux -L "$sock" send-keys -t t -H 1b 4f 42
highlighted_on 15 " Lisp"
tmux -L "$sock" send-keys -t t Enter
wait_for "in>" && tmux -L "$sock" send-keys -t t 'hello.doc' Enter
wait_for "out>" && tmux -L "$sock" send-keys -t t 'l.' Enter
wait_for "$tmp/rc" file
check "LISP output" grep -qF '(PRINT "Hello")' "$tmp/l.LSP"
check "no reverse video left on the converter's screen" bash -c "! grep -qF $'\e[7m' <<<\"\$1\"" _ "$(pane -e)"

# Esc: "Invalid choice" one empty line under the title box.
start
wait_for "Language choice" && tmux -L "$sock" send-keys -t t Escape
wait_for "$tmp/rc" file
check "exit code 0 after Esc" [ "$(cat "$tmp/rc")" = 0 ]
check "empty line under the box" [ -z "$(pane | sed -n 7p)" ]
check "Invalid choice on row 7" [ "$(pane | sed -n 8p)" = "Invalid choice" ]
check "menu gone after Esc" bash -c "! grep -qF 'Language' <<<\"\$1\"" _ "$(pane)"

# Ctrl-C in the menu: exit code 6, terminal restored, screen left as it was.
start
wait_for "Language choice" && tmux -L "$sock" send-keys -t t Down C-c
wait_for "$tmp/rc" file
check "Ctrl-C exit code 6" [ "$(cat "$tmp/rc")" = 6 ]
check "settings restored after Ctrl-C" settings_restored
check "cursor visible after Ctrl-C" cursor_shown
check "menu still on the screen after Ctrl-C" [ "$(pane | sed -n 12p)" = "$menu_top" ]

# SIGTERM and SIGHUP while the menu waits.
for sig in TERM HUP; do
  start
  wait_for "Language choice"
  shell_pid=$(tmux -L "$sock" display-message -p -t t '#{pane_pid}')
  kill -"$sig" "$(pgrep -P "$shell_pid" | head -n 1)"
  wait_for "$tmp/rc" file
  check "SIG$sig ends the program with a failure status" [ "$(cat "$tmp/rc")" != 0 ]
  check "settings restored after SIG$sig" settings_restored
  check "cursor visible after SIG$sig" cursor_shown
done

# A terminal too small: a clear message, non-zero status, nothing drawn.
start 60 20
wait_for "$tmp/rc" file
check "non-zero exit in a small terminal" [ "$(cat "$tmp/rc")" != 0 ]
check "says it needs 80x25" grep -q "at least 80 columns and 25 rows" "$tmp/err"
check "draws nothing" bash -c "! grep -q 'SCRIVO\|Language' <<<\"\$1\"" _ "$(pane)"
check "settings untouched in a small terminal" settings_restored

[ $fail -eq 0 ] && echo "scrivo3 terminal: all passed"
exit $fail
