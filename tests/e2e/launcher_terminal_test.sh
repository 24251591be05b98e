#!/usr/bin/env bash
# rundeck and tobasic in a real terminal (tmux): answers are edited with the
# terminal's own line editing; Ctrl-C ends rundeck with the terminal restored.
set -u
rundeck=$1
helper=$2
tobasic=$3
. "$(dirname "$0")/need_tools.sh" tmux
tmp=$(mktemp -d)
base=kestryn_launcher_$$
runs=0
sock=${base}_0
trap 'tmux -L $sock kill-server 2> /dev/null; rm -rf "$tmp"' EXIT
cp "$helper" "$tmp/tool.exe"
printf 'hello\r\n' > "$tmp/LETTER.TXT"
fail=0
check() { if [ "$1" != "$2" ]; then echo "FAIL: $3 (got '$1', want '$2')"; fail=1; fi; }
wait_for() {  # a file to exist, or a text on the screen
  for _ in $(seq 300); do
    if [ "$1" = file ]; then [ -s "$2" ] && return 0
    else tmux -L $sock capture-pane -p | grep -qF -- "$2" && return 0; fi
    sleep 0.1
  done
  echo "FAIL: timed out waiting for $2"; fail=1; return 1
}
# The session shell traps SIGINT (children still get the default action), so
# it lives on to write the status of a program that Ctrl-C ended.
start() {  # program; the terminal settings before and after, then its status, go to files
  tmux -L $sock kill-server 2> /dev/null
  runs=$((runs + 1))
  sock=${base}_$runs  # a server of its own each time: no race with the one going away
  tmux -L $sock new-session -d -x 80 -y 25 -c "$tmp" \
    "trap : INT; export KESTRYN_RECORD_FILE=$tmp/record.txt; stty -g > before.txt; $1; s=\$?; stty -g > after.txt; echo \$s > status.txt; sleep 60"
}

start "$rundeck"
wait_for screen "Enter the program name -->"
tmux -L $sock send-keys 'tool.exx' BSpace 'e one' Enter
wait_for screen "(Q)uit" && wait_for file "$tmp/record.txt"
check "$(grep '^arg=' "$tmp/record.txt")" "arg=one" "edited line at the first prompt"
tmux -L $sock send-keys q
wait_for file "$tmp/status.txt"
check "$(cat "$tmp/status.txt")" 0 "q quits with 0"
check "$(cat "$tmp/after.txt")" "$(cat "$tmp/before.txt")" "terminal restored after q"

# Ctrl-C part way through a line or at the menu: SIGINT's default action.
# Ctrl-Z is a key here, not job control: at the menu it matches no letter.
for case in 'prompt C-c 130' 'menu C-c 130' 'menu C-z 0'; do
  set -- $case
  rm -f "$tmp/status.txt" "$tmp/record.txt"
  start "$rundeck"
  wait_for screen "Enter the program name -->"
  if [ $1 = menu ]; then
    tmux -L $sock send-keys 'tool.exe' Enter 'two' Enter
    wait_for screen "(Q)uit"
  else
    tmux -L $sock send-keys 'tool'
    wait_for screen "Enter the program name -->tool"
  fi
  tmux -L $sock send-keys $2
  wait_for file "$tmp/status.txt"
  check "$(cat "$tmp/status.txt")" $3 "$2 at the $1: exit status"
  check "$(cat "$tmp/after.txt")" "$(cat "$tmp/before.txt")" "terminal restored after $2 at the $1"
done

rm -f "$tmp/status.txt"
start "$tobasic"
wait_for screen "ENTER FILE TO BE CHANGED TO BASIC(TYPE EXTENSION)"
tmux -L $sock send-keys 'LETX' BSpace 'TER.TXT' Enter
wait_for file "$tmp/status.txt"
check "$(cat "$tmp/status.txt")" 0 "tobasic exit code"
check "$(cat "$tmp/LETTER.BAS" 2> /dev/null)" "$(printf 'CLS\r\nPRINT"hello"\r')" "tobasic output"

[ $fail -eq 0 ] && echo "launcher terminal: all passed"
exit $fail
