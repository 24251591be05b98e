#!/usr/bin/env bash
# scrivo2 in a real terminal (tmux, 80x25): keys one at a time without the
# terminal's echo, Backspace, and the terminal's settings back as they were
# after a normal end, Ctrl-C, and a signal that ends it.
set -u
bin=$1
. "$(dirname "$0")/need_tools.sh" tmux
tmp=$(mktemp -d)
run=0
sock="kestryn-e2e-$$-0"
cleanup() { tmux -L "$sock" kill-server 2>/dev/null; rm -rf "$tmp"; }
trap cleanup EXIT
fail=0

wait_for() {  # text on the pane, or a file
  for _ in $(seq 1 300); do
    if [ "${2:-}" = file ]; then [ -s "$1" ] && return 0
    else tmux -L "$sock" capture-pane -p -t t 2>/dev/null | grep -qF -- "$1" && return 0; fi
    sleep 0.1
  done
  echo "FAIL: timed out waiting for '$1'"; tmux -L "$sock" capture-pane -p -t t 2>/dev/null; fail=1; return 1
}

start() {
  rm -f "$tmp/rc" "$tmp/before" "$tmp/after"
  tmux -L "$sock" kill-server 2>/dev/null
  run=$((run + 1))
  sock="kestryn-e2e-$$-$run"
  tmux -L "$sock" new-session -d -s t -x 80 -y 25 \
    "cd '$tmp'; stty -a > before; '$bin'; code=\$?; stty -a > after; echo \$code > rc; sleep 60"
}

printf 'Dear Sir\r\n' > "$tmp/letter.txt"

# A whole conversion, with a typing mistake mended by Backspace.
start
wait_for "Choice of source code language -->" && tmux -L "$sock" send-keys -t t p
wait_for "in>" && tmux -L "$sock" send-keys -t t 'lettx' BSpace 'er.txt' Enter
wait_for "out>" && tmux -L "$sock" send-keys -t t 'work.pas' Enter
wait_for "$tmp/rc" file
[ "$(cat "$tmp/rc")" = 0 ] || { echo "FAIL: exit code $(cat "$tmp/rc")"; fail=1; }
grep -q "WRITELN('Dear Sir');" "$tmp/work.pas" || { echo "FAIL: work.pas"; fail=1; }
tmux -L "$sock" capture-pane -p -t t | grep -q '^\[DOC\]->in> letter.txt$' || { echo "FAIL: typed name on screen"; fail=1; }
cmp -s "$tmp/before" "$tmp/after" || { echo "FAIL: terminal settings changed"; diff "$tmp/before" "$tmp/after"; fail=1; }

# Ctrl-C at a prompt: exit code 6, terminal restored.
start
wait_for "Choice of source code language -->" && tmux -L "$sock" send-keys -t t c
wait_for "in>" && tmux -L "$sock" send-keys -t t 'abc' C-c
wait_for "$tmp/rc" file
[ "$(cat "$tmp/rc")" = 6 ] || { echo "FAIL: Ctrl-C exit code $(cat "$tmp/rc")"; fail=1; }
cmp -s "$tmp/before" "$tmp/after" || { echo "FAIL: terminal settings changed after Ctrl-C"; fail=1; }

# A signal while waiting for a key: the terminal is restored, and the exit
# status is the signal's (SIGINT: 6, as Ctrl-C; a crash as SIGSEGV).
for case in INT:6 TERM:143 HUP:129 SEGV:139; do
  sig=${case%%:*}
  start
  wait_for "Choice of source code language -->" || continue
  shell_pid=$(tmux -L "$sock" display-message -p -t t '#{pane_pid}')
  kill -"$sig" "$(pgrep -P "$shell_pid" | head -n 1)"
  wait_for "$tmp/rc" file || continue
  [ "$(cat "$tmp/rc")" = "${case#*:}" ] || { echo "FAIL: SIG$sig exit code $(cat "$tmp/rc")"; fail=1; }
  cmp -s "$tmp/before" "$tmp/after" || { echo "FAIL: terminal settings changed after SIG$sig"; fail=1; }
done

[ $fail -eq 0 ] && echo "scrivo2 terminal: all passed"
exit $fail
