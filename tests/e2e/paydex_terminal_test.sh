#!/usr/bin/env bash
# paydex in a real terminal (tmux, 80x25): the main-menu key is not shown and
# the run-menu key is; a child program gets the terminal in the user's own
# mode and a Ctrl-C meant for it, and paydex takes its mode back afterwards.
# Usage: paydex_terminal_test.sh PAYDEX
set -u
. "$(dirname "$0")/e2e_lib.sh"
paydex=$(cd "$(dirname "$1")" && pwd -P)/$(basename "$1")
. "$(dirname "$0")/need_tools.sh" tmux
make_scratch
# Every look at the pane takes in its history.
e2e_capture_flags="-S -"
shown_times() { [ "$(pane | grep -c -x -F -- "$1")" -ge "$2" ]; }
wait_for_count() {  # a line to be on the screen n times
  wait_until shown_times "$1" "$2" && return 0
  echo "FAIL: timed out waiting for '$1' $2 times"; fail=1; return 1
}

# dbase.exe notes the terminal's mode, then waits for a Ctrl-C.
cat > "$tmp/dbase.exe" <<'SCRIPT'
#!/bin/sh
stty -g > child_mode.txt
trap 'echo interrupted > interrupted.txt' INT
echo "dbase waiting"
i=0
while [ ! -e interrupted.txt ] && [ $i -lt 600 ]; do sleep 0.1; i=$((i + 1)); done
echo "dbase done"
SCRIPT
chmod +x "$tmp/dbase.exe"

box_top='**************Enter your choice below*****************'

# The session shell ignores SIGINT's default so it lives on to write the status.
tmux_start "cd '$tmp'; trap : INT; stty -g > before.txt; '$paydex'; echo \$? > status.txt; stty -g > after.txt; sleep 60"
tty=$(tm display-message -p -t t '#{pane_tty}')
wait_for_count "$box_top" 1

tm send-keys -t t x
wait_for_count "$box_top" 2
check "$(pane | grep -c -F x)" 0 "the main-menu key is shown"
check "$(stty -F "$tty" -a | grep -o -w -- '-icanon' | head -n 1)" "-icanon" "paydex's own mode at the menu"

tm send-keys -t t d
wait_for " s - shell out to DOS"
tm send-keys -t t d
wait_for "dbase waiting"
check "$(pane | grep -A 1 -x -F ' s - shell out to DOS' | tail -n 1)" "d" "the run-menu key is not shown"
check "$(cat "$tmp/child_mode.txt")" "$(cat "$tmp/before.txt")" "the child's terminal mode"

tm send-keys -t t C-c
wait_for_file "$tmp/interrupted.txt"
wait_for "dbase done"
wait_for_count "$box_top" 3
check "$(pane | grep -A 2 -F 'dbase done' | tail -n 1)" "$box_top" "the box under the child's output"
check "$(stty -F "$tty" -a | grep -o -w -- '-icanon' | head -n 1)" "-icanon" "paydex's mode after the child"
check "$(stty -F "$tty" -a | grep -o -w -- '-echo' | head -n 1)" "-echo" "no echo after the child"
[ -e "$tmp/status.txt" ] && { echo "FAIL: paydex ended on the child's Ctrl-C"; fail=1; }

tm send-keys -t t q
wait_for_file "$tmp/status.txt"
check "$(cat "$tmp/status.txt")" 0 "q quits with 0"
wait_for_file "$tmp/after.txt"
check "$(cat "$tmp/after.txt")" "$(cat "$tmp/before.txt")" "terminal restored after q"

[ $fail -eq 0 ] && echo "payroll terminal: all passed"
exit $fail
