#!/usr/bin/env bash
# paydex in a real terminal (tmux, 80x25): the main-menu key is not shown and
# the run-menu key is; a child program gets the terminal in the user's own
# mode and a Ctrl-C meant for it, and paydex takes its mode back afterwards.
# Usage: payroll_terminal_test.sh PAYDEX
set -u
paydex=$(cd "$(dirname "$1")" && pwd -P)/$(basename "$1")
. "$(dirname "$0")/need_tools.sh" tmux
tmp=$(mktemp -d)
sock=kestryn_payroll_$$
trap 'tmux -L $sock kill-server 2> /dev/null; rm -rf "$tmp"' EXIT
fail=0
check() { if [ "$1" != "$2" ]; then echo "FAIL: $3 (got '$1', want '$2')"; fail=1; fi; }
screen() { tmux -L $sock capture-pane -p -S - -t s 2> /dev/null; }
wait_for() {  # a file to exist, or a text on the screen (with its history)
  for _ in $(seq 300); do
    if [ "$1" = file ]; then [ -s "$2" ] && return 0
    else screen | grep -qF -- "$2" && return 0; fi
    sleep 0.1
  done
  echo "FAIL: timed out waiting for $2"; fail=1; return 1
}
wait_for_count() {  # a line to be on the screen (with its history) n times
  for _ in $(seq 300); do
    [ "$(screen | grep -c -x -F -- "$1")" -ge "$2" ] && return 0
    sleep 0.1
  done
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
tmux -L $sock new-session -d -s s -x 80 -y 25 -c "$tmp" \
  "trap : INT; stty -g > before.txt; '$paydex'; echo \$? > status.txt; stty -g > after.txt; sleep 60"
tty=$(tmux -L $sock display-message -p -t s '#{pane_tty}')
wait_for_count "$box_top" 1

tmux -L $sock send-keys -t s x
wait_for_count "$box_top" 2
check "$(screen | grep -c -F x)" 0 "the main-menu key is shown"
check "$(stty -F "$tty" -a | grep -o -w -- '-icanon' | head -n 1)" "-icanon" "paydex's own mode at the menu"

tmux -L $sock send-keys -t s d
wait_for screen " s - shell out to DOS"
tmux -L $sock send-keys -t s d
wait_for screen "dbase waiting"
check "$(screen | grep -A 1 -x -F ' s - shell out to DOS' | tail -n 1)" "d" "the run-menu key is not shown"
check "$(cat "$tmp/child_mode.txt")" "$(cat "$tmp/before.txt")" "the child's terminal mode"

tmux -L $sock send-keys -t s C-c
wait_for file "$tmp/interrupted.txt"
wait_for screen "dbase done"
wait_for_count "$box_top" 3
check "$(screen | grep -A 2 -F 'dbase done' | tail -n 1)" "$box_top" "the box under the child's output"
check "$(stty -F "$tty" -a | grep -o -w -- '-icanon' | head -n 1)" "-icanon" "paydex's mode after the child"
check "$(stty -F "$tty" -a | grep -o -w -- '-echo' | head -n 1)" "-echo" "no echo after the child"
[ -e "$tmp/status.txt" ] && { echo "FAIL: paydex ended on the child's Ctrl-C"; fail=1; }

tmux -L $sock send-keys -t s q
wait_for file "$tmp/status.txt"
check "$(cat "$tmp/status.txt")" 0 "q quits with 0"
wait_for file "$tmp/after.txt"
check "$(cat "$tmp/after.txt")" "$(cat "$tmp/before.txt")" "terminal restored after q"

[ $fail -eq 0 ] && echo "payroll terminal: all passed"
exit $fail
