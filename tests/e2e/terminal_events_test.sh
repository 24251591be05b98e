#!/usr/bin/env bash
# The interactive programs in a real terminal (tmux) under what a terminal
# goes through, one case per run:
#   signals            signals that end them (or that they ignore)
#   broken_pipe        a screen program's output into a pipe that closes
#   stop_continue      a stop and a continue from a shell with job control
#   job_stop           a stop of the job while paydex, filewright or rundeck
#                      runs a child (the whole job stops; fg continues both)
#   child_end          signals that end them while a child runs
#   resize             a window shrunk below 80x25 and grown back
#   ascii_locale       a locale without UTF-8
#   unfit              a terminal type that cannot place the cursor, a window
#                      one row short
#   control_sequences  file text and file names that hold control sequences
#   report_keys        keys at tobasic's error report
# usage: terminal_events_test.sh CASE BIN-DIR
set -u
. "$(dirname "$0")/e2e_lib.sh"
case_name=$1
bindir=$(cd "$2" && pwd -P)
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
# A shell with job control in the pane.
start_shell() { start 80 25 "PS1='$ ' exec bash --norc --noprofile -i"; }
settings_restored() { cmp -s "$tmp/before" "$tmp/after" || { diff "$tmp/before" "$tmp/after"; return 1; }; }
cursor_shown() { [ "$(tm display-message -p -t t '#{cursor_flag}')" = 1 ]; }
pane_is() { [ "$(pane -e)" = "$1" ]; }
pane_differs() { [ "$(pane -e)" != "$1" ]; }
stopped() { [ "$(proc_state "$1")" = T ]; }
count() { pane -S - | grep -c -F -- "$1"; }
shown_times() { [ "$(count "$1")" -ge "$2" ]; }
wait_count() {  # a text, how many times the pane's history must hold it
  wait_until shown_times "$1" "$2" && return 0
  echo "FAIL: no '$1' $2 times"; fail=1; return 1
}
# Types keys and waits until the program has read every byte they make and
# the pane shows what it drew for them.
type_keys() {  # pid, bytes the keys make, keys...
  local pid=$1 want
  want=$(($(bytes_read "$pid") + $2))
  shift 2
  tm send-keys -t t "$@"
  wait_until has_read "$pid" "$want" || { echo "FAIL: keys $* not read"; fail=1; return 1; }
  wait_settled "$pid"
}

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

ignores() {  # pid signal-number: the signal is ignored there
  local mask
  mask=$(awk '/^SigIgn:/ { print $2 }' "/proc/$1/status")
  (((0x$mask >> ($2 - 1)) & 1))
}
# A signal whose default action ends the program: the terminal's settings
# come back exactly, the cursor is shown, and the program ends by that same
# signal. SIGXFSZ is the programs' own (a size limit is a failed write they
# report) and a signal the program ignores stays ignored: either ends
# nothing, so the program goes back to its key and a SIGTERM ends it then.
case_signals() {
  local program sig what pid number
  for program in scrivo2 scrivo3 tobasic paydex filewright fileflag rundeck; do
    for sig in PIPE XFSZ ALRM USR1; do
      what="SIG$sig to $program"
      start_noted "'$bindir/$program'"
      wait_for "${first_text[$program]}" || continue
      pid=$(pane_program_pid "$program") || { echo "FAIL: $what: no process"; fail=1; continue; }
      number=$(kill -l "$sig")
      if [ "$sig" = XFSZ ] || ignores "$pid" "$number"; then
        kill -"$sig" "$pid"
        wait_for_input "$pid"
        check_that "$what: an ignored or handled signal ends nothing" kill -0 "$pid"
        kill -TERM "$pid"
        wait_for_file "$tmp/rc"
        check_that "$what: the later SIGTERM ends it (status $(cat "$tmp/rc"))" [ "$(cat "$tmp/rc")" = 143 ]
      else
        kill -"$sig" "$pid"
        wait_for_file "$tmp/rc"
        check_that "$what: ends by the signal (status $(cat "$tmp/rc"))" [ "$(cat "$tmp/rc")" = $((128 + number)) ]
      fi
      check_that "$what: settings restored" settings_restored
      check_that "$what: cursor shown" cursor_shown
    done
  done
}

# A broken pipe for real: the screen program's output into head, which
# ends after 100 bytes (its group lets go of the pipe before it notes
# that); then a key, whose screen update meets the closed pipe.
case_broken_pipe() {
  local program pid
  for program in scrivo3 filewright; do
    rm -f "$tmp/head_done"
    start 80 25 "stty -a > before; '$bindir/$program' | { head -c 100 > /dev/null; exec < /dev/null; : > head_done; }; stty -a > after; echo done > rc; sleep 60"
    pid=$(pane_program_pid "$program") || { echo "FAIL: $program | head: no process"; fail=1; continue; }
    wait_until test -e "$tmp/head_done" || { echo "FAIL: $program | head: head did not end"; fail=1; continue; }
    wait_for_input "$pid"
    tm send-keys -t t Escape
    wait_for_file "$tmp/rc"
    check_that "$program | head, then a key: settings restored" settings_restored
  done
}

# Stop and continue from a shell with job control: the program's own mode
# again, and a screen program repaints the whole screen.
case_stop_continue() {
  local program tty pid mode shown
  back_after_fg() {  # the mode noted before the stop, and the screen for one that paints
    [ "$(stty -a -F "$tty")" = "$mode" ] &&
      { [ "$program" = scrivo2 ] || [ "$program" = rundeck ] || [ "$(pane -e)" = "$shown" ]; }
  }
  for program in filewright scrivo3 scrivo2 rundeck; do
    start_shell
    tty=$(tm display-message -p -t t '#{pane_tty}')
    tm send-keys -t t "'$bindir/$program'" Enter
    wait_for "${first_text[$program]}" || continue
    pid=$(pane_program_pid "$program") || { echo "FAIL: $program: no process"; fail=1; continue; }
    wait_settled "$pid"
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
}

# The children the dialogues start, and how each dialogue reaches one: a
# stand-in that sets a terminal mode of its own (no echo), then reads lines
# and notes each in got.txt ("stop" stops it as a program stopping itself
# does, "exit" ends it); a real interactive bash as the user's shell; and
# that shell running the stand-in as a job of its own ("shelljob").
make_children() {
  cat > "$tmp/standin" <<'SCRIPT'
#!/bin/sh
stty -echo
echo "stand-in reading"
while read -r line; do
  case $line in
    stop) kill -STOP $$ ;;
    exit) exit 0 ;;
    *) echo "$line" >> got.txt ;;
  esac
done
SCRIPT
  cat > "$tmp/childbash" <<'SCRIPT'
#!/bin/sh
export PS1='child$ ' HISTFILE=/dev/null
exec bash --norc --noprofile -i
SCRIPT
  cp "$tmp/standin" "$tmp/standin.exe"
  chmod +x "$tmp/standin" "$tmp/standin.exe" "$tmp/childbash"
}
# Rows of program, the way it starts a child, and the child ($SHELL, or the
# typed program for rundeck's "typed").
child_rows=(
  "paydex shell standin" "paydex shell childbash" "paydex shell shelljob"
  "filewright shell standin" "filewright shell childbash"
  "rundeck typed standin" "rundeck shell standin" "rundeck shell childbash" "rundeck shell shelljob"
)
declare -A shell_of=([standin]=standin [childbash]=childbash [shelljob]=childbash)
# What each program shows once it is back from a child.
declare -A back_text=([paydex]="Enter your choice below" [filewright]="Is there another file ?" [rundeck]="(Q)uit")
reach_child() {  # program, way
  case $1/$2 in
    paydex/shell)
      wait_for "${first_text[paydex]}" && tm send-keys -t t d &&
        wait_for " s - shell out to DOS" && tm send-keys -t t s ;;
    filewright/shell)
      wait_for "${first_text[filewright]}" && tm send-keys -t t 'hello.doc' Enter &&
        wait_for "║hello.doc" && tm send-keys -t t End Up Enter ;;
    rundeck/typed) wait_for "${first_text[rundeck]}" && tm send-keys -t t 'standin.exe' Enter 'x' Enter ;;
    rundeck/shell)
      wait_for "${first_text[rundeck]}" && tm send-keys -t t 'tool.exe' Enter 'x' Enter &&
        wait_for "(Q)uit" && tm send-keys -t t m ;;
  esac
}
# A process's child, once it has started.
child_of() {  # pid
  wait_until pgrep -P "$1" > /dev/null && pgrep -P "$1" | head -n 1
}
# Sets shell to the program's child and kid to the process that reads the
# terminal: the child, or the job its shell runs. It waits for input then.
find_reader() {  # pid, child
  shell=$(child_of "$1") || { echo "FAIL: no child"; fail=1; return 1; }
  kid=$shell
  if [ "$2" = shelljob ]; then
    wait_for_input "$shell" || return 1
    tm send-keys -t t './standin' Enter
    kid=$(child_of "$shell") || { echo "FAIL: no job in the child's shell"; fail=1; return 1; }
  fi
  wait_for_input "$kid"
}
# The process's group is the terminal's foreground.
holds_terminal() {  # pid
  local stat
  stat=$(cat "/proc/$1/stat" 2> /dev/null) || return 1
  read -r _ _ group _ _ foreground _ <<< "${stat##*) }"
  [ "$group" = "$foreground" ]
}
gone() { [ ! -e "/proc/$1" ] || [ "$(proc_state "$1")" = Z ]; }

# The same child again, from the program's menu once it is back from one.
reach_again() {  # program, way
  case $1/$2 in
    paydex/shell) tm send-keys -t t d s ;;
    # The name box already shows the name: the menu's keys wait in the
    # terminal until the menu reads them.
    filewright/shell) tm send-keys -t t y 'hello.doc' Enter End Up Enter ;;
    rundeck/typed) tm send-keys -t t a ;;
    rundeck/shell) tm send-keys -t t m ;;
  esac
}

# A stop of the job while a child runs, however it comes: Ctrl-Z in the
# child, the child stopping itself, a stop sent to the child, a stop sent to
# the program. The shell shows the job stopped, the program and its child
# both stopped; fg continues both, the child in the terminal's foreground in
# its own mode, so it gets the next line typed and the program never waits
# on a stopped child; once the child ends the program is back at its menu,
# and a child started from there stops and goes on as the first did.
# Ctrl-Z at an interactive bash's prompt stops nothing, and bash ignores
# SIGTSTP: it is stopped by SIGSTOP from outside. Ctrl-Z in the job of the
# child's shell is that shell's to handle.
case_job_stop() {
  local row program way child how hows run what pid shell kid tty mode stops_seen back_seen
  declare -A stops=([standin]="keys self TSTP-child TSTP-program" [childbash]="STOP-child TSTP-program"
    [shelljob]="TSTP-program STOP-child")
  all_stopped() { stopped "$pid" && stopped "$shell" && stopped "$kid"; }
  make_children
  for row in "${child_rows[@]}"; do
    read -r program way child <<< "$row"
    rm -f "$tmp/got.txt"
    start_shell
    tty=$(tm display-message -p -t t '#{pane_tty}')
    tm send-keys -t t "SHELL='$tmp/${shell_of[$child]}' '$bindir/$program'" Enter
    pid=$(pane_program_pid "$program") || { echo "FAIL: $row: no process"; fail=1; continue; }
    reach_child "$program" "$way" || continue
    # The first child is stopped every way, the second one the first way.
    for run in first second; do
      hows=${stops[$child]}
      if [ $run = second ]; then
        reach_again "$program" "$way"
        hows=${hows%% *}
      fi
      find_reader "$pid" "$child" || continue 2
      mode=$(stty -a -F "$tty")
      for how in $hows; do
        what="$row, $run child, $how"
        stops_seen=$(count "Stopped")
        case $how in
          keys) tm send-keys -t t C-z ;;
          self) tm send-keys -t t stop Enter ;;
          TSTP-child) kill -TSTP "$shell" ;;
          STOP-child) kill -STOP "$shell" ;;
          TSTP-program) kill -TSTP "$pid" ;;
        esac
        wait_count "Stopped" $((stops_seen + 1)) || continue 3
        check_that "$what: the program and its child stopped" wait_until all_stopped
        tm send-keys -t t fg Enter
        wait_for_input "$kid" || continue 3
        check_that "$what: the program goes on after fg" [ "$(proc_state "$pid")" != T ]
        check_that "$what: the child has the terminal after fg" holds_terminal "$kid"
        check_that "$what: the child's own terminal mode after fg" [ "$(stty -a -F "$tty")" = "$mode" ]
        if [ "$child" = childbash ]; then tm send-keys -t t "echo line-$run-$how >> got.txt" Enter
        else tm send-keys -t t "line-$run-$how" Enter; fi
        check_that "$what: the child gets the line typed after fg" \
          wait_until grep -q -x -F "line-$run-$how" "$tmp/got.txt"
      done
      back_seen=$(count "${back_text[$program]}")
      wait_for_input "$kid"
      tm send-keys -t t exit Enter
      if [ "$kid" != "$shell" ]; then
        wait_until gone "$kid" && wait_for_input "$shell"
        tm send-keys -t t exit Enter
      fi
      wait_count "${back_text[$program]}" $((back_seen + 1)) || continue 2
      check_that "$row, $run child: the program waits at its menu once the child has ended" wait_for_input "$pid"
      check_that "$row, $run child: the child has ended" wait_until gone "$shell"
    done
  done
}

# A signal that ends the program while a child runs (SIGTERM, SIGHUP): the
# program ends by it, the child does not outlive it, the terminal is back
# with the shell in the settings it had.
case_child_end() {
  local row program way child sig pid shell kid what
  make_children
  for row in "${child_rows[@]}"; do
    read -r program way child <<< "$row"
    for sig in TERM HUP; do
      what="$row, SIG$sig to the program"
      start_noted "SHELL='$tmp/${shell_of[$child]}' '$bindir/$program'"
      pid=$(pane_program_pid "$program") || { echo "FAIL: $what: no process"; fail=1; continue; }
      reach_child "$program" "$way" || continue
      find_reader "$pid" "$child" || continue
      kill -"$sig" "$pid"
      wait_for_file "$tmp/rc" || continue
      check_that "$what: ends by the signal (status $(cat "$tmp/rc"))" [ "$(cat "$tmp/rc")" = $((128 + $(kill -l "$sig"))) ]
      check_that "$what: no child left" wait_until gone "$shell"
      check_that "$what: no job of the child left" wait_until gone "$kid"
      check_that "$what: settings restored" settings_restored
      check_that "$what: the terminal back with the shell" holds_terminal "$(tm display-message -p -t t '#{pane_pid}')"
    done
  done
}

# Shrunk to 70x20, a key that changes the screen, grown back: one line says
# what is needed meanwhile, then the screen is whole, as if no resize had
# happened.
case_resize() {
  local program pid first changed
  # The keys, and the bytes they make (an arrow is three).
  declare -A change_keys=([filewright]="a b" [scrivo3]="Down")
  declare -A undo_keys=([filewright]="BSpace BSpace" [scrivo3]="Up")
  declare -A key_bytes=([filewright]=2 [scrivo3]=3)
  for program in filewright scrivo3; do
    start_noted "'$bindir/$program'"
    wait_for "${first_text[$program]}" || continue
    pid=$(pane_program_pid "$program") || { echo "FAIL: $program: no process"; fail=1; continue; }
    wait_settled "$pid"
    first=$(pane -e)
    # shellcheck disable=SC2086  # the tables hold lists of keys
    type_keys "$pid" "${key_bytes[$program]}" ${change_keys[$program]} || continue
    changed=$(pane -e)
    check_that "$program: the keys change the screen" pane_differs "$first"
    # shellcheck disable=SC2086
    type_keys "$pid" "${key_bytes[$program]}" ${undo_keys[$program]}
    check_that "$program: the keys undone" pane_is "$first"
    tm resize-window -t t -x 70 -y 20
    wait_for "Make the window at least 80x25" || continue
    # shellcheck disable=SC2086
    type_keys "$pid" "${key_bytes[$program]}" ${change_keys[$program]}
    check_that "$program at 70x20: only the line about the size" [ "$(pane | grep -c .)" = 1 ]
    tm resize-window -t t -x 80 -y 25
    wait_until pane_is "$changed"
    check_that "$program after a shrink, a key and a grow: the screen as the model has it" pane_is "$changed"
  done
}

# A locale without UTF-8: nothing above 127 reaches the terminal.
case_ascii_locale() {
  local program
  for program in scrivo3 filewright; do
    rm -f "$tmp/log"
    start 80 25 "LC_ALL=C LANG=C script -q -c '$bindir/$program' log; echo done > rc; sleep 60"
    wait_for "${first_text[$program]}" || continue
    tm send-keys -t t C-c
    wait_for_file "$tmp/rc"
    check_that "$program with LC_ALL=C: only ASCII" [ "$(LC_ALL=C tr -d '\000-\177' < "$tmp/log" | wc -c)" = 0 ]
    check_that "$program with LC_ALL=C: frames in ASCII" grep -q '+=*[A-Za-z]' "$tmp/log"
  done
}

# A terminal type that cannot place the cursor, and a window one row short:
# nothing drawn, a message that says what to change.
case_unfit() {
  local program term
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
}

# tobasic: a file's escape sequences become BASIC's CHR$ in the program and
# on the screen, never obeyed; the title and the colours stay. rundeck's
# listing of names that hold an escape sequence, a bell and a line feed:
# shown as glyphs, nothing cleared, no line forged.
case_control_sequences() {
  local name listing
  printf 'plain\r\n\033[2J\033[31mred\033]2;HACKED\007 end\r\n' > "$tmp/evil.txt"
  start_noted "'$bindir/tobasic'"
  if wait_for "${first_text[tobasic]}"; then
    tm send-keys -t t 'evil.txt' Enter
    wait_for_file "$tmp/rc"
    check_that "tobasic: its own clear, then the notice on the first row" grep -q '^(C) 1988' <(pane | head -n 1)
    check_that "tobasic: the control characters written as CHR\$" \
      grep -qF 'PRINT""CHR$(27)"[2J"CHR$(27)"[31mred"CHR$(27)"]2;HACKED"CHR$(7)" end"' <(pane)
    check_that "tobasic: no colour taken from the file" bash -c "! grep -qF $'\e[31m' <<<\"\$1\"" _ "$(pane -e)"
    check_that "tobasic: the title is not the file's" [ "$(tm display-message -p -t t '#{pane_title}')" != HACKED ]
    check_that "tobasic: settings restored" settings_restored
  fi

  mkdir "$tmp/list"
  cp "$tmp/tool.exe" "$tmp/list/tool.exe"
  for name in $'a\e[2Jb.exe' $'bel\a.exe' $'two\nlines.exe' $'t\e]2;HACKED\a.exe'; do : > "$tmp/list/$name"; done
  start 80 25 "cd list; '$bindir/rundeck'; sleep 60"
  wait_for "${first_text[rundeck]}" || return
  tm send-keys -t t 'tool.exe' Enter 'x' Enter
  wait_for "(Q)uit" || return
  tm send-keys -t t l
  wait_for "Press any key to continue" || return
  listing=$(pane)
  check_that "rundeck listing: the screen was not cleared" grep -q -- '-->l' <<< "$listing"
  check_that "rundeck listing: ESC as a glyph" grep -qF 'a←[2Jb.exe' <<< "$listing"
  check_that "rundeck listing: BEL as a glyph" grep -qF 'bel•.exe' <<< "$listing"
  check_that "rundeck listing: LF as a glyph" grep -qF 'two◙lines.exe' <<< "$listing"
  check_that "rundeck listing: no forged line" bash -c "! grep -q '^lines.exe' <<<\"\$1\"" _ "$listing"
  check_that "rundeck listing: the title is not a name's" [ "$(tm display-message -p -t t '#{pane_title}')" != HACKED ]
}

# tobasic's error report: the key that ends it is not echoed (it goes in
# once tobasic waits for it: keys typed while the report is shown are
# dropped), and the code is 1.
case_report_keys() {
  local pid
  start_noted "'$bindir/tobasic'"
  wait_for "${first_text[tobasic]}" || return
  tm send-keys -t t 'missing.txt' Enter
  wait_for "Hit any key to return to system" || return
  pid=$(pane_program_pid tobasic) || { echo "FAIL: no tobasic"; fail=1; return; }
  wait_for_input "$pid" || return
  tm send-keys -t t 'k'
  wait_for_file "$tmp/rc"
  check_that "tobasic: keys at the report are not echoed" [ "$(pane | sed -n '/Hit any key/,$p' | tr -d ' \n')" = "Hitanykeytoreturntosystem" ]
  check_that "tobasic: the report's key ends it" [ "$(cat "$tmp/rc")" = 1 ]
  check_that "tobasic after the report: settings restored" settings_restored
}

declare -F "case_$case_name" > /dev/null || { echo "no case $case_name"; exit 2; }
"case_$case_name"
[ $fail -eq 0 ] && echo "terminal events, $case_name: all passed"
exit $fail
