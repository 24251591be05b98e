#!/usr/bin/env bash
# The interactive programs in a real terminal (tmux) under what a terminal
# goes through: signals that end them, a stop and a continue, a resize, a
# locale without UTF-8, a terminal type that cannot place the cursor, a
# window one row short, and file text or file names that hold control
# sequences.
# usage: terminal_events_test.sh BIN-DIR
set -u
. "$(dirname "$0")/e2e_lib.sh"
bindir=$(cd "$1" && pwd -P)
. "$(dirname "$0")/need_tools.sh" tmux
make_scratch
export LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color
# The pane's command in a server of its own, size and command given. The
# shell traps SIGINT so that it lives on to note what happened.
start() {  # cols rows command
  rm -f "$tmp/rc" "$tmp/before" "$tmp/after" "$tmp/err"
  tmux_start "cd '$tmp'; trap : INT; $3" "$1" "$2"
  tm set -g window-size manual 2> /dev/null
}
# Runs a program between two notes of the terminal's settings.
start_noted() {  # program [cols rows]
  start "${2:-80}" "${3:-25}" \
    "stty -a > before; $1 2> err; rc=\$?; stty -a > after; echo \$rc > rc.new; mv rc.new rc; sleep 60"
}
program_pid() {  # the pane shell's child
  local shell_pid
  shell_pid=$(tm display-message -p -t t '#{pane_pid}')
  wait_until pgrep -P "$shell_pid" -x "$1"
}
ignores() {  # pid signal-number: the signal is ignored there
  local mask
  mask=$(awk '/^SigIgn:/ { print $2 }' "/proc/$1/status")
  (( (0x$mask >> ($2 - 1)) & 1 ))
}
settings_restored() { cmp -s "$tmp/before" "$tmp/after" || { diff "$tmp/before" "$tmp/after"; return 1; }; }
cursor_shown() { [ "$(tm display-message -p -t t '#{cursor_flag}')" = 1 ]; }

printf 'Hello\r\n' > "$tmp/hello.doc"
cp "$bindir/kestryn_record_args" "$tmp/tool.exe"

# Each program waits at its first key; what it shows then.
declare -A first_text=(
  [scrivo2]="Choice of source code language -->"
  [scrivo3]="Language choice"
  [tobasic]="ENTER FILE TO BE CHANGED TO BASIC"
  [paydex]="Enter your choice below"
  [filewright]="Enter name of file --->"
  [fileflag]="Enter name of file --->"
  [rundeck]="Enter the program name -->"
)

# A signal whose default action ends the program: the terminal's settings
# come back exactly, the cursor is shown, and the program ends by that same
# signal (unless it ignores the signal, which then stays ignored).
for program in scrivo2 scrivo3 tobasic paydex filewright fileflag rundeck; do
  for sig in PIPE XFSZ ALRM USR1; do
    what="SIG$sig to $program"
    start_noted "'$bindir/$program'"
    wait_for "${first_text[$program]}" || continue
    pid=$(program_pid "$program") || { echo "FAIL: $what: no process"; fail=1; continue; }
    number=$(kill -l "$sig")
    if ignores "$pid" "$number" || [ "$sig" = XFSZ ]; then
      # SIGXFSZ is the programs' own: a size limit is a failed write they
      # report, so the signal alone ends nothing.
      kill -"$sig" "$pid"
      sleep 0.3
      check_that "$what: an ignored or handled signal ends nothing" kill -0 "$pid"
      kill -TERM "$pid"
      wait_for_file "$tmp/rc"
    else
      kill -"$sig" "$pid"
      wait_for_file "$tmp/rc"
      check_that "$what: ends by the signal (status $(cat "$tmp/rc"))" [ "$(cat "$tmp/rc")" = $((128 + number)) ]
    fi
    check_that "$what: settings restored" settings_restored
    check_that "$what: cursor shown" cursor_shown
  done
done

# A broken pipe for real: the screen program's output into head, then a key.
for program in scrivo3 filewright; do
  start 80 25 "stty -a > before; '$bindir/$program' | head -c 100 > /dev/null; stty -a > after; echo done > rc; sleep 60"
  sleep 1
  program_pid "$program" > /dev/null
  tm send-keys -t t Escape
  wait_for_file "$tmp/rc"
  check_that "$program | head, then a key: settings restored" settings_restored
done

# Stop and continue from a shell with job control: the program's own mode
# again, and a screen program repaints the whole screen.
back_after_fg() {  # the mode noted before the stop, and the screen for one that paints
  [ "$(stty -a -F "$tty")" = "$mode" ] &&
    { [ "$program" = scrivo2 ] || [ "$program" = rundeck ] || [ "$(pane -e)" = "$shown" ]; }
}
for program in filewright scrivo3 scrivo2 rundeck; do
  start 80 25 "PS1='$ ' exec bash --norc --noprofile -i"
  tty=$(tm display-message -p -t t '#{pane_tty}')
  tm send-keys -t t "'$bindir/$program'" Enter
  wait_for "${first_text[$program]}" || continue
  pid=$(program_pid "$program")
  sleep 0.3
  mode=$(stty -a -F "$tty")
  shown=$(pane -e)
  kill -TSTP "$pid"
  wait_for "Stopped"
  check_that "$program stopped: cursor shown" cursor_shown
  tm send-keys -t t "fg" Enter
  wait_until back_after_fg
  check_that "$program after fg: its own terminal mode" [ "$(stty -a -F "$tty")" = "$mode" ]
  case $program in
    filewright | scrivo3)
      check_that "$program after fg: the screen repainted" [ "$(pane -e)" = "$shown" ] ;;
  esac
done

# A stop of the whole job while a child runs stops the parent with it, and
# both go on after fg; a child that stops itself stops nothing else.
cat > "$tmp/reader.exe" <<'SCRIPT'
#!/bin/sh
echo "child reading"
read line
echo "$line" > got.txt
SCRIPT
cat > "$tmp/selfstop.exe" <<'SCRIPT'
#!/bin/sh
kill -STOP $$
echo resumed > resumed.txt
SCRIPT
chmod +x "$tmp/reader.exe" "$tmp/selfstop.exe"
rm -f "$tmp/got.txt" "$tmp/resumed.txt"
start 80 25 "PS1='$ ' exec bash --norc --noprofile -i"
tm send-keys -t t "'$bindir/rundeck'" Enter
wait_for "${first_text[rundeck]}"
pid=$(program_pid rundeck)
tm send-keys -t t 'reader.exe' Enter 'x' Enter
wait_for "child reading"
tm send-keys -t t C-z
wait_for "Stopped"
check_that "a stop of the job while a child runs stops rundeck too" [ "$(ps -o stat= -p "$pid" | cut -c1)" = T ]
tm send-keys -t t "fg" Enter
sleep 0.5
tm send-keys -t t 'hello' Enter
wait_for_file "$tmp/got.txt"
check_that "the child goes on after fg" [ "$(cat "$tmp/got.txt" 2> /dev/null)" = hello ]
wait_for "(Q)uit"
count() { pane -S - | grep -c -F -- "$1"; }
shown_times() { [ "$(count "$1")" -ge "$2" ]; }
wait_count() {  # a text, how many times the pane's history must hold it
  wait_until shown_times "$1" "$2" && return 0
  echo "FAIL: no '$1' $2 times"; fail=1; return 1
}
tm send-keys -t t d
wait_count "Enter the program name -->" 2
tm send-keys -t t 'selfstop.exe' Enter
wait_count "Enter the argument list -->" 2
tm send-keys -t t 'x' Enter
sleep 1
child=$(pgrep -P "$pid" -f selfstop.exe | head -n 1)
check_that "the child stopped itself" [ "$(ps -o stat= -p "$child" | cut -c1)" = T ]
check_that "a child's own stop leaves rundeck running" [ "$(ps -o stat= -p "$pid" | cut -c1)" != T ]
kill -CONT "$child"
wait_for_file "$tmp/resumed.txt"
wait_count "(Q)uit" 2
check_that "rundeck's menu after the child went on" [ "$(count "(Q)uit")" -ge 2 ]

# Shrunk to 70x20, a key that changes the screen, grown back: one line says
# what is needed meanwhile, then the screen is whole, as if no resize had
# happened.
pane_is() { [ "$(pane -e)" = "$1" ]; }
pane_differs() { [ "$(pane -e)" != "$1" ]; }
declare -A change_keys=([filewright]="a b" [scrivo3]="Down")
declare -A undo_keys=([filewright]="BSpace BSpace" [scrivo3]="Up")
for program in filewright scrivo3; do
  start_noted "'$bindir/$program'"
  wait_for "${first_text[$program]}" || continue
  sleep 0.3
  first=$(pane -e)
  tm send-keys -t t ${change_keys[$program]}
  wait_until pane_differs "$first"
  sleep 0.3
  changed=$(pane -e)
  tm send-keys -t t ${undo_keys[$program]}
  wait_until pane_is "$first"
  tm resize-window -t t -x 70 -y 20
  wait_for "Make the window at least 80x25"
  tm send-keys -t t ${change_keys[$program]}
  sleep 0.5
  tm resize-window -t t -x 80 -y 25
  wait_until pane_is "$changed"
  check_that "$program after a shrink, a key and a grow: the screen as the model has it" [ "$(pane -e)" = "$changed" ]
done

# A locale without UTF-8: nothing above 127 reaches the terminal.
for program in scrivo3 filewright; do
  rm -f "$tmp/log"
  start 80 25 "LC_ALL=C LANG=C script -q -c '$bindir/$program' log; echo done > rc; sleep 60"
  wait_for "${first_text[$program]}" || continue
  tm send-keys -t t C-c
  wait_for_file "$tmp/rc"
  check_that "$program with LC_ALL=C: only ASCII" [ "$(LC_ALL=C tr -d '\000-\177' < "$tmp/log" | wc -c)" = 0 ]
  check_that "$program with LC_ALL=C: frames in ASCII" grep -q '+=*[A-Za-z]' "$tmp/log"
done

# A terminal type that cannot place the cursor, and a window one row short:
# nothing drawn, a message that says what to change.
for program in scrivo3 filewright; do
  for term in dumb unset; do
    if [ $term = unset ]; then start_noted "env -u TERM '$bindir/$program'"
    else start_noted "TERM=dumb '$bindir/$program'"; fi
    wait_for_file "$tmp/rc"
    check_that "$program, TERM $term: refused" [ "$(cat "$tmp/rc")" = 1 ]
    check_that "$program, TERM $term: says why" grep -q "TERM is" "$tmp/err"
    check_that "$program, TERM $term: draws nothing" bash -c "! grep -q '[╔*]' <<<\"\$1\"" _ "$(pane)"
    check_that "$program, TERM $term: settings untouched" settings_restored
  done
  start_noted "'$bindir/$program'" 80 24
  wait_for_file "$tmp/rc"
  check_that "$program at 80x24: refused" [ "$(cat "$tmp/rc")" = 1 ]
  check_that "$program at 80x24: the size seen" grep -q "this one has 80 columns and 24 rows" "$tmp/err"
  check_that "$program at 80x24: one row taller" grep -q "Make the window one row taller." "$tmp/err"
done

# tobasic: a file's escape sequences become BASIC's CHR$ in the program and
# on the screen, never obeyed; the title and the colours stay; keys at the
# error report are not echoed.
printf 'plain\r\n\033[2J\033[31mred\033]2;HACKED\007 end\r\n' > "$tmp/evil.txt"
start_noted "'$bindir/tobasic'"
wait_for "${first_text[tobasic]}"
tm send-keys -t t 'evil.txt' Enter
wait_for_file "$tmp/rc"
check_that "tobasic: its own clear, then the notice on the first row" grep -q '^(C) 1988' <(pane | head -n 1)
check_that "tobasic: the control characters written as CHR\$" \
  grep -qF 'PRINT""CHR$(27)"[2J"CHR$(27)"[31mred"CHR$(27)"]2;HACKED"CHR$(7)" end"' <(pane)
check_that "tobasic: no colour taken from the file" bash -c "! grep -qF $'\e[31m' <<<\"\$1\"" _ "$(pane -e)"
check_that "tobasic: the title is not the file's" [ "$(tm display-message -p -t t '#{pane_title}')" != HACKED ]
check_that "tobasic: settings restored" settings_restored

start_noted "'$bindir/tobasic'"
wait_for "${first_text[tobasic]}"
tm send-keys -t t 'missing.txt' Enter
wait_for "Hit any key to return to system"
tm send-keys -t t 'abc'
sleep 1
tm send-keys -t t 'k'
wait_for_file "$tmp/rc"
check_that "tobasic: keys at the report are not echoed" [ "$(pane | sed -n '/Hit any key/,$p' | tr -d ' \n')" = "Hitanykeytoreturntosystem" ]
check_that "tobasic: the report's key ends it" [ "$(cat "$tmp/rc")" = 1 ]
check_that "tobasic after the report: settings restored" settings_restored

# rundeck's listing of names that hold an escape sequence, a bell and a
# line feed: shown as glyphs, nothing cleared, no line forged.
mkdir "$tmp/list"
cp "$tmp/tool.exe" "$tmp/list/tool.exe"
for name in $'a\e[2Jb.exe' $'bel\a.exe' $'two\nlines.exe' $'t\e]2;HACKED\a.exe'; do : > "$tmp/list/$name"; done
start 80 25 "cd list; '$bindir/rundeck'; sleep 60"
wait_for "${first_text[rundeck]}"
tm send-keys -t t 'tool.exe' Enter 'x' Enter
wait_for "(Q)uit"
tm send-keys -t t l
wait_for "Press any key to continue"
listing=$(pane)
check_that "rundeck listing: the screen was not cleared" grep -q -- '-->l' <<< "$listing"
check_that "rundeck listing: ESC as a glyph" grep -qF 'a←[2Jb.exe' <<< "$listing"
check_that "rundeck listing: BEL as a glyph" grep -qF 'bel•.exe' <<< "$listing"
check_that "rundeck listing: LF as a glyph" grep -qF 'two◙lines.exe' <<< "$listing"
check_that "rundeck listing: no forged line" bash -c "! grep -q '^lines.exe' <<<\"\$1\"" _ "$listing"
check_that "rundeck listing: the title is not a name's" [ "$(tm display-message -p -t t '#{pane_title}')" != HACKED ]

[ $fail -eq 0 ] && echo "terminal events: all passed"
exit $fail
