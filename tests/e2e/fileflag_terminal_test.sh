#!/usr/bin/env bash
# fileflag in a real terminal (tmux): its last question is answered without
# an echo, and what the shell writes next starts on a line of its own.
set -u
. "$(dirname "$0")/e2e_lib.sh"
bin=$1
. "$(dirname "$0")/need_tools.sh" tmux
make_scratch

printf 'text\r\n' > "$tmp/f.txt"
tmux_start "cd '$tmp'; '$bin'; echo \"after:\$?\"; sleep 60"
wait_for "Enter name of file --->" && tm send-keys -t t f.txt Enter
wait_for "Enter your selection -->" && tm send-keys -t t r
wait_for "Is there another file ?" && tm send-keys -t t n
wait_for "after:0"
check "$(pane | grep -c '^after:0$')" 1 "the shell's output on a line of its own"
check "$(pane | grep -c '^Is there another file ?$')" 1 "the last question alone on its line"
check "$(stat -c %A "$tmp/f.txt" | cut -c3,6,9)" "---" "f.txt made read-only"
tmux_stop
exit $fail
