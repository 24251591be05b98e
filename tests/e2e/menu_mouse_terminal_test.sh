#!/usr/bin/env bash
# The mouse in scrivo3's and filewright's menus at a real terminal (tmux,
# which sends the SGR form): the reports are on while a menu waits and only
# then; a click on an item chooses it, the wheel moves the highlight, a click
# elsewhere does nothing, and no report reaches a prompt as text. The
# reports are off again after every ending (normal, Ctrl-C, an ending
# signal, a crash) and a stop, and back on after fg; never with the keys
# from a pipe or with KESTRYN_MOUSE=0.
set -u
. "$(dirname "$0")/e2e_lib.sh"
scrivo3=$(realpath "$1")
filewright=$(realpath "$2")
. "$(dirname "$0")/need_tools.sh" tmux
make_scratch
export LANG=C.UTF-8 LC_ALL=C.UTF-8
e2e_tmux_flags=-u

printf 'Hello\r\n' > "$tmp/hello.doc"
printf 'memo\n' > "$tmp/memo.txt"

# The pane's mouse modes: "clicks sgr", each 1 or 0.
mouse_modes() { tm display -p -t t '#{mouse_standard_flag} #{mouse_sgr_flag}'; }
mouse_is() { [ "$(mouse_modes)" = "$1" ]; }
expect_mouse() {  # "1 1" or "0 0", what
  wait_until mouse_is "$1" && return 0
  echo "FAIL: $2: mouse modes '$(mouse_modes)', want '$1'"; fail=1; return 1
}
# A click (press and release) at a pane cell, both 1-based.
click() { tm send-keys -t t -l $'\e[<0;'"$1;$2M"$'\e[<0;'"$1;$2m"; }
wheel_down() { tm send-keys -t t -l $'\e[<65;30;14M'; }
row_highlights() { pane -e | sed -n "$1p" | grep -qF $'\e[7m'"$2"; }
highlighted_on() {  # pane row (from 1), text in reverse video there
  wait_until row_highlights "$1" "$2" && return 0
  echo "FAIL: '$2' not highlighted on pane row $1"; pane -e | sed -n "$1p" | cat -v; fail=1; return 1
}
settings_restored() { cmp -s "$tmp/before" "$tmp/after" || { diff "$tmp/before" "$tmp/after"; return 1; }; }
# One program under a plain shell line: its code in rc, the settings
# before and after it.
start() {  # program, [columns rows], [environment]
  rm -f "$tmp/rc" "$tmp/before" "$tmp/after"
  tmux_start "cd '$tmp'; stty -a > before; env ${4:-} '$1' 2> err; rc=\$?; stty -a > after; echo \$rc > rc.new; mv rc.new rc; sleep 60" \
    "${2:-80}" "${3:-25}"
}
ended() {  # code, what
  wait_for_file "$tmp/rc" || return
  check "$(cat "$tmp/rc")" "$1" "$2: exit code"
  check_that "$2: settings restored" settings_restored
  expect_mouse "0 0" "$2: after the end"
}

# scrivo3: the reports on in the menu; a click on "C" (item 4, screen row
# 15, pane row 16) chooses it, its release reaches no prompt; off at in>.
start "$scrivo3"
wait_for "Language choice" && expect_mouse "1 1" "scrivo3 menu"
click 30 16
wait_for "in>" && expect_mouse "0 0" "scrivo3 at in>"
tm send-keys -t t 'hello.doc'
wait_for "hello.doc"
check_that "the release reached the prompt as nothing" [ "$(pane | grep -F 'in>')" = '[DOC]->in> hello.doc' ]
tm send-keys -t t Enter
wait_for "out>" && tm send-keys -t t 'work.' Enter
ended 0 "scrivo3 after a click on C"
check_that "the click chose C" grep -q 'printf("Hello' "$tmp/work.C"

# The wheel, a click on the frame, on the title and beside the box: the
# highlight moves with the wheel only; Ctrl-C ends it.
start "$scrivo3"
wait_for "Language choice" && expect_mouse "1 1" "scrivo3 menu"
wheel_down
highlighted_on 14 " Pascal"
wheel_down
highlighted_on 15 " Lisp"
click 27 15
click 35 12
click 10 15
click 47 15
tm send-keys -t t -l $'\e[<2;30;13M'
highlighted_on 15 " Lisp"
tm send-keys -t t C-c
ended 6 "scrivo3 after Ctrl-C"

# An ending signal and a crash while the menu waits: the restore bytes end
# the reports.
for signal in TERM SEGV; do
  start "$scrivo3"
  wait_for "Language choice" && expect_mouse "1 1" "scrivo3 menu before $signal"
  pid=$(pane_program_pid scrivo3) && kill -"$signal" "$pid"
  wait_for_file "$tmp/rc"
  check_that "scrivo3 $signal: settings restored" settings_restored
  expect_mouse "0 0" "scrivo3 after $signal"
done

# KESTRYN_MOUSE=0: no reports; keys from a pipe: none either.
start "$scrivo3" 80 25 KESTRYN_MOUSE=0
wait_for "Language choice" && tm send-keys -t t Enter
wait_for "in>" && tm send-keys -t t Escape
mouse_is "0 0" || { echo "FAIL: KESTRYN_MOUSE=0: reports on"; fail=1; }
pid=$(pane_program_pid scrivo3) && kill -TERM "$pid"
wait_for_file "$tmp/rc"
tmux_start "cd '$tmp'; sleep 30 | '$scrivo3'; echo done > rc; sleep 60"
wait_for "Language choice"
pid=$(pane_program_pid scrivo3) && wait_for_input "$pid"
mouse_is "0 0" || { echo "FAIL: keys from a pipe: reports on"; fail=1; }
kill -TERM "$pid" 2> /dev/null

# filewright on 80x24 with a shell's job control: the menu waits after the
# name; the terminal's rows are the screen's from its second row when the
# screen's last row is used, so a click maps through that offset. A stop
# turns the reports off, fg on again, and a click on Info (item 6) shows
# the file's report.
tmux_start "cd '$tmp'; PS1='sh>' bash --norc --noprofile" 80 24
wait_for 'sh>' && tm send-keys -t t "stty -a > before; clear" Enter
wait_until test -s "$tmp/before"
tm send-keys -t t "'$filewright'" Enter
wait_for "Enter name of file --->" && tm send-keys -t t 'memo.txt' Enter
wait_for "File Manipulation" && expect_mouse "1 1" "filewright menu"
pid=$(pane_program_pid filewright)
# The menu's top frame (screen row 8) on the pane's row 9 or, one row up,
# 8: the offset the click goes through.
if pane | sed -n 9p | grep -q 'File Manipulation'; then offset=0; else offset=1; fi
tm send-keys -t t C-z
wait_for "Stopped" && expect_mouse "0 0" "filewright stopped"
tm send-keys -t t "fg" Enter
expect_mouse "1 1" "filewright after fg"
wait_until pane_has "File Manipulation"
click 30 $((15 - offset))
wait_for "Is there another file ?" && expect_mouse "0 0" "filewright at its question"
check_that "the click chose Info" pane_has "The file's size is ->     5"
tm send-keys -t t n
shell_back() { [ "$(pane | grep . | tail -n 1)" = 'sh>' ]; }
wait_until shell_back
# The status and the settings noted before rc appears, over no rc of an
# earlier run.
rm -f "$tmp/rc" "$tmp/after"
tm send-keys -t t "rc=\$?; stty -a > after; echo \$rc > rc.new; mv rc.new rc" Enter
wait_for_file "$tmp/rc"
check "$(cat "$tmp/rc")" 0 "filewright: exit code"
check_that "filewright: settings restored" settings_restored
expect_mouse "0 0" "filewright after the end"

[ $fail -eq 0 ] && echo "menu mouse terminal: all passed"
exit $fail
