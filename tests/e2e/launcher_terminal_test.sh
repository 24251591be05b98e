#!/usr/bin/env bash
# rundeck and tobasic in a real terminal (tmux): answers are edited with the
# user's editing keys; Ctrl-D ends an answer as Enter does; Ctrl-C ends
# rundeck with the terminal restored.
set -u
. "$(dirname "$0")/e2e_lib.sh"
rundeck=$1
helper=$2
tobasic=$3
. "$(dirname "$0")/need_tools.sh" tmux
make_scratch
cp "$helper" "$tmp/tool.exe"
printf 'hello\r\n' > "$tmp/LETTER.TXT"
# The session shell traps SIGINT (children still get the default action), so
# it lives on to write the status of a program that Ctrl-C ended.
start() {  # program; the terminal settings before and after, then its status, go to files
  tmux_start "cd '$tmp'; trap : INT; export KESTRYN_RECORD_FILE=$tmp/record.txt; stty -g > before.txt; $1; s=\$?; stty -g > after.txt; echo \$s > status.txt; sleep 60"
}

start "$rundeck"
wait_for "Enter the program name -->"
tm send-keys -t t 'tool.exx' BSpace 'e one' Enter
wait_for "(Q)uit" && wait_for_file "$tmp/record.txt"
check "$(grep '^arg=' "$tmp/record.txt")" "arg=one" "edited line at the first prompt"
tm send-keys -t t q
wait_for_file "$tmp/status.txt"
check "$(cat "$tmp/status.txt")" 0 "q quits with 0"
check "$(cat "$tmp/after.txt")" "$(cat "$tmp/before.txt")" "terminal restored after q"

# Ctrl-D ends the text typed at a prompt, as Ctrl-Z does from a pipe; an
# arrow and Ctrl-U edit the line.
rm -f "$tmp/status.txt" "$tmp/record.txt"
start "$rundeck"
wait_for "Enter the program name -->"
tm send-keys -t t 'junk' C-u 'tool.exe' Left C-d
wait_for "Enter the argument list -->"
tm send-keys -t t 'two' C-w 'three' C-d
wait_for "(Q)uit" && wait_for_file "$tmp/record.txt"
check "$(grep '^arg=' "$tmp/record.txt")" "arg=three" "Ctrl-D ends the answers"
tm send-keys -t t q
wait_for_file "$tmp/status.txt"
check "$(cat "$tmp/status.txt")" 0 "q after answers ended by Ctrl-D"

# Ctrl-C part way through a line or at the menu: SIGINT's default action.
for case in 'prompt C-c 130' 'menu C-c 130'; do
  set -- $case
  rm -f "$tmp/status.txt" "$tmp/record.txt"
  start "$rundeck"
  wait_for "Enter the program name -->"
  if [ $1 = menu ]; then
    tm send-keys -t t 'tool.exe' Enter 'two' Enter
    wait_for "(Q)uit"
  else
    tm send-keys -t t 'tool'
    wait_for "Enter the program name -->tool"
  fi
  tm send-keys -t t $2
  wait_for_file "$tmp/status.txt"
  check "$(cat "$tmp/status.txt")" $3 "$2 at the $1: exit status"
  check "$(cat "$tmp/after.txt")" "$(cat "$tmp/before.txt")" "terminal restored after $2 at the $1"
done

rm -f "$tmp/status.txt"
start "$tobasic"
wait_for "ENTER FILE TO BE CHANGED TO BASIC(TYPE EXTENSION)"
tm send-keys -t t 'LETX' BSpace 'TER.TXT' Enter
wait_for_file "$tmp/status.txt"
check "$(cat "$tmp/status.txt")" 0 "tobasic exit code"
check "$(cat "$tmp/LETTER.BAS" 2> /dev/null)" "$(printf 'CLS\r\nPRINT"hello"\r')" "tobasic output"

[ $fail -eq 0 ] && echo "launcher terminal: all passed"
exit $fail
