#!/usr/bin/env bash
# scrivo2 in a real terminal (tmux, 80x25): keys one at a time without the
# terminal's echo, Backspace, and the terminal's settings back as they were
# after a normal end, Ctrl-C, and a signal that ends it.
set -u
. "$(dirname "$0")/e2e_lib.sh"
bin=$1
. "$(dirname "$0")/need_tools.sh" tmux
make_scratch

start() {
  rm -f "$tmp/rc" "$tmp/before" "$tmp/after"
  tmux_start "cd '$tmp'; stty -a > before; '$bin'; code=\$?; stty -a > after; echo \$code > rc; sleep 60"
}

printf 'Dear Sir\r\n' > "$tmp/letter.txt"

# A whole conversion, with a typing mistake mended by Backspace.
start
wait_for "Choice of source code language -->" && tm send-keys -t t p
wait_for "in>" && tm send-keys -t t 'lettx' BSpace 'er.txt' Enter
wait_for "out>" && tm send-keys -t t 'work.pas' Enter
wait_for_file "$tmp/rc"
[ "$(cat "$tmp/rc")" = 0 ] || { echo "FAIL: exit code $(cat "$tmp/rc")"; fail=1; }
grep -q "WRITELN('Dear Sir');" "$tmp/work.pas" || { echo "FAIL: work.pas"; fail=1; }
tm capture-pane -p -t t | grep -q '^\[DOC\]->in> letter.txt$' || { echo "FAIL: typed name on screen"; fail=1; }
cmp -s "$tmp/before" "$tmp/after" || { echo "FAIL: terminal settings changed"; diff "$tmp/before" "$tmp/after"; fail=1; }

# Ctrl-C at a prompt: exit code 6, terminal restored.
start
wait_for "Choice of source code language -->" && tm send-keys -t t c
wait_for "in>" && tm send-keys -t t 'abc' C-c
wait_for_file "$tmp/rc"
[ "$(cat "$tmp/rc")" = 6 ] || { echo "FAIL: Ctrl-C exit code $(cat "$tmp/rc")"; fail=1; }
cmp -s "$tmp/before" "$tmp/after" || { echo "FAIL: terminal settings changed after Ctrl-C"; fail=1; }

# A signal while waiting for a key: the terminal is restored, and the exit
# status is the signal's (SIGINT: 6, as Ctrl-C; a crash as SIGSEGV). Under
# AddressSanitizer a crash goes on to the sanitizer's own handler after the
# terminal is back: its report, and its exit status 1.
asan=0
ldd "$1" 2> /dev/null | grep -q libasan && asan=1
for case in INT:6 TERM:143 HUP:129 SEGV:139; do
  sig=${case%%:*}
  want=${case#*:}
  [ "$sig" = SEGV ] && [ $asan = 1 ] && want=1
  start
  wait_for "Choice of source code language -->" || continue
  shell_pid=$(tm display-message -p -t t '#{pane_pid}')
  kill -"$sig" "$(pgrep -P "$shell_pid" | head -n 1)"
  wait_for_file "$tmp/rc" || continue
  [ "$(cat "$tmp/rc")" = "$want" ] || { echo "FAIL: SIG$sig exit code $(cat "$tmp/rc")"; fail=1; }
  if [ "$sig" = SEGV ] && [ $asan = 1 ]; then
    e2e_capture_flags="-S -"
    pane_has "AddressSanitizer" || { echo "FAIL: SIGSEGV: no sanitizer report"; pane; fail=1; }
    e2e_capture_flags=""
  fi
  cmp -s "$tmp/before" "$tmp/after" || { echo "FAIL: terminal settings changed after SIG$sig"; fail=1; }
done

[ $fail -eq 0 ] && echo "scrivo2 terminal: all passed"
exit $fail
