#!/usr/bin/env bash
# scrivo3 in a real terminal (tmux, 80x25): the menu's frame glyphs and
# highlight as the pane shows them, the keys, the exit codes, and the
# terminal's settings and cursor back as they were on every way out.
set -u
. "$(dirname "$0")/e2e_lib.sh"
bin=$(realpath "$1")
. "$(dirname "$0")/need_tools.sh" tmux
make_scratch
export LANG=C.UTF-8 LC_ALL=C.UTF-8

start() {  # columns rows
  rm -f "$tmp/rc" "$tmp/before" "$tmp/after"
  tmux_start "cd '$tmp'; stty -a > before; '$bin' 2> err; rc=\$?; stty -a > after; echo \$rc > rc.new; mv rc.new rc; sleep 60" \
    "${1:-80}" "${2:-25}"
}
settings_restored() {
  cmp -s "$tmp/before" "$tmp/after" || { diff "$tmp/before" "$tmp/after"; return 1; }
}
row_highlights() { pane -e | sed -n "$1p" | grep -qF $'\e[7m'"$2"; }
highlighted_on() {  # pane row (from 1), text that must be in reverse video there
  wait_until row_highlights "$1" "$2" && return 0
  echo "FAIL: '$2' not highlighted on pane row $1"; pane -e | sed -n "$1p" | cat -v; fail=1; return 1
}
cursor_shown() { [ "$(tm display-message -p -t t '#{cursor_flag}')" = 1 ]; }

printf 'Hello\r\n' > "$tmp/hello.doc"
menu_top="                          ╔═Language choice═╗"
menu_bottom="                          ╚═════════════════╝"

# The menu as drawn, then Down and Enter: Pascal.
start
wait_for "Language choice"
check_that "title box on row 0" [ "$(pane | sed -n 1p)" = "$(printf '*%.0s' $(seq 62))" ]
check_that "top frame at row 11, column 26" [ "$(pane | sed -n 12p)" = "$menu_top" ]
check_that "bottom frame at row 19" [ "$(pane | sed -n 20p)" = "$menu_bottom" ]
check_that "item 3" [ "$(pane | sed -n 15p)" = "                          ║ Lisp            ║" ]
check_that "item 1 in reverse video" grep -qF $'\e[7m Modula-2        \e' <(pane -e | sed -n 13p)
check_that "item 2 not highlighted" bash -c "! grep -qF $'\e[7m' <<<\"\$1\"" _ "$(pane -e | sed -n 14p)"
check_that "cursor hidden in the menu" [ "$(tm display-message -p -t t '#{cursor_flag}')" = 0 ]
tm send-keys -t t Down
highlighted_on 14 " Pascal"
check_that "item 1 plain again" bash -c "! grep -qF $'\e[7m' <<<\"\$1\"" _ "$(pane -e | sed -n 13p)"
tm send-keys -t t Enter
wait_for "in>"
wait_until cursor_shown
check_that "cursor shown again behind the file prompt" cursor_shown
tm send-keys -t t 'hello.doc' Enter
wait_for "out>" && tm send-keys -t t 'work.' Enter
wait_for_file "$tmp/rc"
check_that "exit code 0 after a conversion" [ "$(cat "$tmp/rc")" = 0 ]
check_that "Pascal output" grep -q "WRITELN('Hello');" "$tmp/work.PAS"
check_that "Pascal box at the top of a cleared screen" bash -c "[ \"\$(sed -n 1p <<<\"\$1\")\" = '******************SCRIVO-PASCAL***********************' ]" _ "$(pane)"
check_that "no menu left" bash -c "! grep -qF 'Language choice' <<<\"\$1\"" _ "$(pane)"
check_that "settings restored" settings_restored
check_that "cursor visible at the end" cursor_shown

# Home, End and a first letter: Q is QuickBasic.
start
wait_for "Language choice" && tm send-keys -t t End Home Q
wait_for "in>" && tm send-keys -t t 'hello.doc' Enter
wait_for "out>" && tm send-keys -t t 'q.' Enter
wait_for_file "$tmp/rc"
check_that "QuickBasic output" grep -q 'PRINT"Hello"' "$tmp/q.BAS"

# The arrows in their SS3 form, and Space: Space, SS3 Down, SS3 Up, SS3 Down
# lands on item 3, Lisp.
start
wait_for "Language choice" && tm send-keys -t t Space
highlighted_on 14 " Pascal"
tm send-keys -t t -H 1b 4f 42
highlighted_on 15 " Lisp"
tm send-keys -t t -H 1b 4f 41
highlighted_on 14 " Pascal"
tm send-keys -t t -H 1b 4f 42
highlighted_on 15 " Lisp"
tm send-keys -t t Enter
wait_for "in>" && tm send-keys -t t 'hello.doc' Enter
wait_for "out>" && tm send-keys -t t 'l.' Enter
wait_for_file "$tmp/rc"
check_that "LISP output" grep -qF '(PRINT "Hello")' "$tmp/l.LSP"
check_that "no reverse video left on the converter's screen" bash -c "! grep -qF $'\e[7m' <<<\"\$1\"" _ "$(pane -e)"

# Esc: "Invalid choice" one empty line under the title box.
start
wait_for "Language choice" && tm send-keys -t t Escape
wait_for_file "$tmp/rc"
check_that "exit code 0 after Esc" [ "$(cat "$tmp/rc")" = 0 ]
check_that "empty line under the box" [ -z "$(pane | sed -n 7p)" ]
check_that "Invalid choice on row 7" [ "$(pane | sed -n 8p)" = "Invalid choice" ]
check_that "menu gone after Esc" bash -c "! grep -qF 'Language' <<<\"\$1\"" _ "$(pane)"

# Ctrl-C in the menu: exit code 6, terminal restored, screen left as it was.
start
wait_for "Language choice" && tm send-keys -t t Down C-c
wait_for_file "$tmp/rc"
check_that "Ctrl-C exit code 6" [ "$(cat "$tmp/rc")" = 6 ]
check_that "settings restored after Ctrl-C" settings_restored
check_that "cursor visible after Ctrl-C" cursor_shown
check_that "menu still on the screen after Ctrl-C" [ "$(pane | sed -n 12p)" = "$menu_top" ]

# SIGTERM and SIGHUP while the menu waits.
# The status is the signal's, as the shell reports it.
for case in TERM:143 HUP:129; do
  sig=${case%%:*}
  start
  wait_for "Language choice"
  shell_pid=$(tm display-message -p -t t '#{pane_pid}')
  kill -"$sig" "$(pgrep -P "$shell_pid" | head -n 1)"
  wait_for_file "$tmp/rc"
  check "$(cat "$tmp/rc")" "${case#*:}" "SIG$sig exit status"
  check_that "settings restored after SIG$sig" settings_restored
  check_that "cursor visible after SIG$sig" cursor_shown
done

# A terminal too small: a clear message, status 1, nothing drawn.
start 60 20
wait_for_file "$tmp/rc"
check "$(cat "$tmp/rc")" 1 "exit status in a small terminal"
check_that "says it needs 80x24" grep -q "at least 80 columns and 24 rows" "$tmp/err"
check_that "draws nothing" bash -c "! grep -q 'SCRIVO\|Language' <<<\"\$1\"" _ "$(pane)"
check_that "settings untouched in a small terminal" settings_restored

[ $fail -eq 0 ] && echo "scrivo3 terminal: all passed"
exit $fail
