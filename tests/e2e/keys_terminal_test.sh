#!/usr/bin/env bash
# Keys at a real terminal (tmux, 80x25, a UTF-8 locale): a character of
# several bytes and an arrow are one key each at the one-key prompts of
# scrivo2 and fileflag, echo as typed, and leave nothing for the shell; so is
# a character at tobasic's last key and at rundeck's menu. Esc typed at once
# with a name loses nothing of the name.
set -u
. "$(dirname "$0")/e2e_lib.sh"
scrivo2=$1
fileflag=$2
tobasic=$3
rundeck=$4
. "$(dirname "$0")/need_tools.sh" tmux
export LC_ALL=C.UTF-8
e2e_tmux_flags=-u
make_scratch

# Starts a shell in a fresh pane and runs one program from it.
run() {
  tmux_start "cd '$tmp' && env LC_ALL=C.UTF-8 PS1='sh>' bash --norc --noprofile"
  wait_for 'sh>' || return 1
  tm send-keys -t t "clear; '$1'; echo rc=\$?" Enter
}
shell_answered() { pane | grep -q '^shell-got-\['; }
shown_twice() { [ "$(pane | grep -c -- "$1")" -ge 2 ]; }
reader_started() { pane | grep -qx 'reader-ready'; }
# After the program: what the shell reads next is only what is typed now.
# The text and the Ctrl-D go in once the reader has started: bash has then
# put the terminal back in line mode (bytes that came before would sit in
# the line discipline without a line end, and cat would wait for ever). The
# marker is printed in two pieces so the command line does not hold it.
shell_clean() {  # what
  tm send-keys -t t 'echo shell-got-[$(printf "%s-%s\n" reader ready >&2; cat)]' Enter
  wait_until reader_started || { echo "FAIL: $1: the reader did not start"; pane; fail=1; return; }
  tm send-keys -t t 'typed' Enter C-d
  # The typed command line holds the text too: wait for its output line.
  wait_until shell_answered || { echo "FAIL: $1: the shell did not answer"; pane; fail=1; return; }
  pane | grep -qxF 'shell-got-[typed]' || { echo "FAIL: $1: bytes left for the shell"; pane; fail=1; }
  pane | grep -q 'command not found' && { echo "FAIL: $1: the shell ran a leftover"; fail=1; }
}

# scrivo2: é, then Up, at the language prompt. Each is one invalid choice.
for key in é Up; do
  run "$scrivo2" || continue
  wait_for 'Choice of source code language -->' || continue
  tm send-keys -t t "$key"
  wait_for 'rc=' || continue
  wait_for 'Invalid choice'
  pane | grep -qxF 'rc=0' || { echo "FAIL: scrivo2 $key: exit code"; pane; fail=1; }
  if [ "$key" = é ]; then
    pane | grep -qxF '  Choice of source code language -->é' || { echo "FAIL: scrivo2 é: echo"; pane; fail=1; }
  fi
  [ "$(pane | grep -c 'Invalid choice')" = 1 ] || { echo "FAIL: scrivo2 $key: one choice"; fail=1; }
  shell_clean "scrivo2 $key"
done

# fileflag: é at the selection (nothing done), Up at "Is there another
# file ?" (another pass, whose name and selection are typed afresh).
printf 'x\n' > "$tmp/memo.txt"
chmod 644 "$tmp/memo.txt"
if run "$fileflag"; then
  wait_for 'Enter name of file --->' && tm send-keys -t t 'memo.txt' Enter
  wait_for 'Enter your selection -->' && tm send-keys -t t 'é'
  wait_for 'Is there another file ?' && tm send-keys -t t Up
  wait_until shown_twice 'Enter name of file --->'
  pane | grep -qxF 'Enter name of file --->' || { echo "FAIL: fileflag: the second name is not empty"; pane; fail=1; }
  tm send-keys -t t 'memo.txt' Enter
  wait_until shown_twice 'Enter your selection -->'
  tm send-keys -t t r
  wait_until shown_twice 'Is there another file ?'
  tm send-keys -t t n
  wait_for 'rc='
  pane | grep -q 'rc=0$' || { echo "FAIL: fileflag: exit code"; pane; fail=1; }
  pane | grep -qxF 'Enter your selection -->é' || { echo "FAIL: fileflag: echo of é"; pane; fail=1; }
  pane | grep -qxF 'Enter your selection -->r' || { echo "FAIL: fileflag: the second selection"; pane; fail=1; }
  [ "$(stat -c %a "$tmp/memo.txt")" = 444 ] || { echo "FAIL: fileflag: r not applied in the second pass"; fail=1; }
  shell_clean "fileflag"
fi

# tobasic's "Hit any key" and rundeck's menu key, each one UTF-8 character.
if run "$tobasic"; then
  wait_for 'ENTER FILE TO BE CHANGED TO BASIC' && tm send-keys -t t 'NOPE.TXT' Enter
  # Keys typed while the report is being shown are dropped: the key goes in
  # once tobasic waits for it.
  wait_for 'Hit any key to return to system' &&
    pid=$(pane_program_pid tobasic) && wait_for_input "$pid" && tm send-keys -t t 'é'
  wait_for 'rc='
  shell_clean "tobasic"
fi
if run "$rundeck"; then
  wait_for 'Enter the program name -->' && tm send-keys -t t 'none.exe' Enter Enter
  wait_for ' -->' && wait_for '(Q)uit' && tm send-keys -t t 'é'
  wait_for 'rc='
  pane | grep -qxF 'rc=0' || { echo "FAIL: rundeck: exit code"; pane; fail=1; }
  shell_clean "rundeck"
fi

# Esc and a name in one burst (fast typing, a paste): the Esc is a key of
# its own and the name keeps its first letter. At scrivo2's in> the Esc
# leaves the prompt (the text is typed), so the name goes to out>; tobasic's
# entry drops the Esc.
if run "$scrivo2"; then
  wait_for 'Choice of source code language -->' && tm send-keys -t t c
  wait_for 'in>' && tm send-keys -t t Escape k b 2 . c Enter
  wait_for 'out> kb2.c' && tm send-keys -t t 'typed' Enter C-d
  wait_for 'rc='
  check_that "scrivo2: Esc and kb2.c at once: kb2.c written" grep -q 'printf("typed' "$tmp/kb2.c"
fi
printf 'ab\r\n' > "$tmp/kb3.txt"
if run "$tobasic"; then
  wait_for 'ENTER FILE TO BE CHANGED TO BASIC' && tm send-keys -t t Escape k b 3 . t x t Enter
  wait_for 'rc='
  check_that "tobasic: Esc and kb3.txt at once: kb3.BAS written" grep -q 'PRINT"ab"' "$tmp/kb3.BAS"
fi

[ $fail -eq 0 ] && echo "keys terminal: all passed"
exit $fail
