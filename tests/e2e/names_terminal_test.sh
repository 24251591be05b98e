#!/usr/bin/env bash
# Tab at a file name prompt in a real terminal (tmux, 80x25): scrivo2's
# "in> " (a line program: the choices under the line, then the line again)
# and filewright's name (the choices in the Action box).
set -u
. "$(dirname "$0")/e2e_lib.sh"
scrivo2=$1
filewright=$2
. "$(dirname "$0")/need_tools.sh" tmux
make_scratch

printf 'Dear Sir\r\n' > "$tmp/letter.txt"
printf 'Other\r\n' > "$tmp/letter.doc"
printf 'x\r\n' > "$tmp/notes.txt"

# scrivo2: "let" and Tab gives what both letters share, a second Tab the
# choices, then "t" and Tab the whole name.
tmux_start "cd '$tmp'; '$scrivo2'; echo \$? > rc; sleep 60"
wait_for "Choice of source code language -->" && tm send-keys -t t m
wait_for "in>" && tm send-keys -t t 'let' Tab
wait_for "in> letter." && tm send-keys -t t Tab
wait_for "letter.doc  letter.txt" && tm send-keys -t t t Tab
wait_for "in> letter.txt" && tm send-keys -t t Enter
wait_for "out>" && tm send-keys -t t 'work.mod' Enter
wait_for_file "$tmp/rc"
check "$(cat "$tmp/rc")" 0 "scrivo2's exit code"
check_that "the choices on a line of their own" grep -qx 'letter.doc  letter.txt' <(pane)
check_that "the prompt and the name again under them" grep -qx '\[DOC\]->in> letter.txt' <(pane)
check_that "the letter converted" grep -q 'WriteString("Dear Sir");' "$tmp/work.mod"
tmux_stop

# filewright: one match completes the name; several show in the Action box
# and the name stays in the input box.
tmux_start "cd '$tmp'; '$filewright'; echo \$? > rc; sleep 60"
wait_for "Enter name of file --->" && tm send-keys -t t 'le' Tab Tab
wait_for "letter.doc  letter.txt"
check_that "the choices in the Action box" grep -q '║letter.doc  letter.txt  *║' <(pane)
check_that "the name as far as it is unique" grep -q 'Enter name of file ---> letter\. *║' <(pane)
tm send-keys -t t t Tab
wait_for "Enter name of file ---> letter.txt" && tm send-keys -t t Enter
wait_for "File Manipulation" && tm send-keys -t t Escape
wait_for "Is there another file ?" && tm send-keys -t t n
wait_for_file "$tmp/rc"
check "$(cat "$tmp/rc")" 0 "filewright's exit code"
tmux_stop

[ $fail -eq 0 ] && echo "names terminal: all passed"
exit $fail
