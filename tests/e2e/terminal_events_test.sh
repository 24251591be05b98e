#!/usr/bin/env bash
# The interactive programs in a real terminal (tmux) under what a terminal
# goes through, one case per run:
#   signals            signals that end them (or that they ignore)
#   broken_pipe        a screen program's output into a pipe that closes
#   stop_continue      a stop and a continue from a shell with job control
#   suspend_key        Ctrl-Z part way through an answer, and in a conversion
#   job_stop           a stop of the job while paydex, filewright or rundeck
#                      runs a child (the whole job stops; fg continues both)
#   child_end          signals that end them while a child runs
#   child_EVENT        each state with a child running (program, way, child)
#                      under one event: stop, bg_fg, stop_cont_fg, term, hup,
#                      kill (of the program), closed (the terminal); and
#                      quit, int, pipe, alrm, usr1, usr2 (of the program)
#                      with the child deaf to SIGTERM and SIGHUP
#   menu_repaint       Ctrl-Z and fg at paydex's and rundeck's menus
#   resize             a window shrunk below 80x24 and grown back
#   short_window       the screen programs on 80x24: what the pane shows of
#                      the 80x25 screen, and resizes between 24 and 25 rows
#   ending             where the cursor ends, and the shell's prompt after it
#   ascii_locale       a locale without UTF-8
#   unfit              a terminal type that cannot place the cursor, a window
#                      one row short
#   output_elsewhere   keys from the terminal but the output into a file
#   control_sequences  file text and file names that hold control sequences
#   report_keys        keys at tobasic's error report
#   line_clear         credits' and tobasic's clear: at a terminal that can
#                      place the cursor, and not under TERM=dumb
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
# Every line of a file within 79 columns (an 80-column window wraps none);
# there is at least one.
lines_fit() { [ -s "$1" ] && ! LC_ALL=C.UTF-8 awk 'length($0) > 79 { bad = 1 } END { exit !bad }' "$1"; }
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
# that); then a key, whose screen update meets the closed pipe. With its
# output in a pipe a screen program takes its keys from a stream too (keys
# from the terminal are refused): here a FIFO the test writes the key into.
# The terminal's settings are never touched.
case_broken_pipe() {
  local program pid
  for program in scrivo3 filewright; do
    rm -f "$tmp/head_done" "$tmp/keys"
    mkfifo "$tmp/keys"
    exec 3<> "$tmp/keys"
    start 80 25 "stty -a > before; '$bindir/$program' < keys | { head -c 100 > /dev/null; exec < /dev/null; : > head_done; }; stty -a > after; echo done > rc; sleep 60"
    pid=$(pane_program_pid "$program") || { echo "FAIL: $program | head: no process"; fail=1; exec 3>&-; continue; }
    wait_until test -e "$tmp/head_done" || { echo "FAIL: $program | head: head did not end"; fail=1; exec 3>&-; continue; }
    wait_for_input "$pid"
    printf '\033' >&3
    wait_for_file "$tmp/rc"
    exec 3>&-
    check_that "$program | head, then a key: it ends" [ "$(cat "$tmp/rc")" = "done" ]
    check_that "$program | head, then a key: settings untouched" settings_restored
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

# The suspend key (Ctrl-Z) at a shell with job control, part way through an
# answer: the job stops with the cursor shown; after fg the prompt and what
# was typed so far stand on the last line again, and the rest of the answer
# completes it. A screen program draws its screen again. A stop during a
# long conversion holds it until fg, and the conversion then ends as usual.
case_suspend_key() {
  local program pid shown line
  # The prompt as the pane shows it (without trailing blanks), and the line
  # with the first part of the answer typed.
  declare -A prompt=([scrivo2]="[DOC]->in>" [tobasic]="ENTER FILE TO BE CHANGED TO BASIC(TYPE EXTENSION)"
    [rundeck]="Enter the program name -->" [fileflag]="Enter name of file --->")
  declare -A typed=([scrivo2]="[DOC]->in> hel" [tobasic]="hel" [rundeck]="Enter the program name -->to"
    [fileflag]="Enter name of file ---> hel")
  declare -A before=([scrivo2]="c" [tobasic]="" [rundeck]="" [fileflag]="")
  declare -A rest=([scrivo2]="lo.doc Enter hello.c Enter" [tobasic]="lo.doc Enter"
    [rundeck]="ol.exe Enter x Enter" [fileflag]="lo.doc Enter")
  declare -A after=([scrivo2]="hello.c" [tobasic]="hello.BAS" [rundeck]="(Q)uit" [fileflag]="Enter your selection -->")
  last_line() { [ "$(pane | grep . | tail -n 1)" = "$1" ]; }
  for program in scrivo2 tobasic rundeck fileflag; do
    start_shell
    tm send-keys -t t "'$bindir/$program'" Enter
    wait_for "${first_text[$program]}" || continue
    [ -n "${before[$program]}" ] && tm send-keys -t t "${before[$program]}"
    wait_for "${prompt[$program]}" || continue
    pid=$(pane_program_pid "$program") || { echo "FAIL: $program: no process"; fail=1; continue; }
    line=${typed[$program]}
    tm send-keys -t t "${line##*[> ]}"
    wait_until last_line "$line"
    tm send-keys -t t C-z
    wait_for "Stopped" || continue
    check_that "$program: Ctrl-Z stops it" stopped "$pid"
    check_that "$program stopped: cursor shown" cursor_shown
    tm send-keys -t t "fg" Enter
    wait_until last_line "$line" || { echo "FAIL: $program after fg: the prompt and the entry again"; pane; fail=1; }
    [ "$program" = tobasic ] &&
      check_that "tobasic after fg: its prompt above the entry" [ "$(pane | grep . | tail -n 2 | head -n 1)" = "${prompt[tobasic]}" ]
    # shellcheck disable=SC2086  # the table holds lists of keys
    tm send-keys -t t ${rest[$program]}
    case $program in
      rundeck | fileflag) wait_for "${after[$program]}" ;;
      *) wait_for_file "$tmp/${after[$program]}" ;;
    esac
    rm -f "$tmp/hello.c" "$tmp/hello.BAS"
  done

  start_shell
  tm send-keys -t t "'$bindir/filewright'" Enter
  wait_for "${first_text[filewright]}" || return
  pid=$(pane_program_pid filewright) || { echo "FAIL: filewright: no process"; fail=1; return; }
  type_keys "$pid" 2 a b || return
  shown=$(pane -e)
  tm send-keys -t t C-z
  wait_for "Stopped" || return
  check_that "filewright: Ctrl-Z stops it" stopped "$pid"
  tm send-keys -t t "fg" Enter
  wait_until pane_is "$shown" || { echo "FAIL: filewright after fg: the screen drawn again"; fail=1; }

  # 300 MB of text: the stop comes long before the end.
  head -c 300000000 /dev/zero | tr '\0' 'x' | fold -w 70 | sed 's/$/\r/' > "$tmp/big.doc"
  start_shell
  tm send-keys -t t "'$bindir/scrivo2'" Enter
  wait_for "${first_text[scrivo2]}" || return
  tm send-keys -t t c
  wait_for "${prompt[scrivo2]}" || return
  pid=$(pane_program_pid scrivo2) || { echo "FAIL: scrivo2: no process"; fail=1; return; }
  # The key once the conversion runs (a signal key drops what was typed
  # ahead of it).
  converting() { writing_replacement "$pid" "$tmp"; }
  tm send-keys -t t big.doc Enter big.c Enter
  wait_until converting || { echo "FAIL: scrivo2 did not start converting"; fail=1; return; }
  tm send-keys -t t C-z
  wait_for "Stopped" || return
  check_that "a stop during a conversion: scrivo2 stopped" stopped "$pid"
  check_that "a stop during a conversion: the result not there yet" [ ! -e "$tmp/big.c" ]
  tm send-keys -t t "fg" Enter
  wait_for_file "$tmp/big.c"
  wait_until test ! -e "/proc/$pid"
  check_that "after fg the conversion ends: every line" [ "$(grep -c printf "$tmp/big.c")" = "$(grep -c x "$tmp/big.doc")" ]
  rm -f "$tmp/big.doc" "$tmp/big.c"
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
  # The same, deaf to SIGTERM and SIGHUP: only SIGKILL ends it.
  sed "s/^stty -echo$/trap '' TERM HUP; stty -echo/" "$tmp/standin" > "$tmp/stubborn.exe"
  chmod +x "$tmp/standin" "$tmp/standin.exe" "$tmp/childbash" "$tmp/stubborn.exe"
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
    paydex/typed)
      wait_for "${first_text[paydex]}" && tm send-keys -t t d &&
        wait_for " f - another file" && tm send-keys -t t f &&
        wait_for "Enter the name of the program -->" && tm send-keys -t t "${typed_child:-standin}.exe" Enter ;;
    rundeck/typed) wait_for "${first_text[rundeck]}" && tm send-keys -t t "${typed_child:-standin}.exe" Enter 'x' Enter ;;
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

# Ctrl-Z and fg at a line program's menu: the whole menu comes back under
# the shell's lines, once, with its prompt; nothing else is written twice.
case_menu_repaint() {
  local program pid rows menu top
  declare -A menu_rows=([paydex]=7 [rundeck]=16)
  declare -A menu_top=([paydex]="**************Enter your choice below*****************"
    [rundeck]="|-----------------------------------------------|")
  for program in paydex rundeck; do
    start_shell
    tm send-keys -t t "'$bindir/$program'" Enter
    wait_for "${first_text[$program]}" || continue
    [ "$program" = rundeck ] && { tm send-keys -t t 'tool.exe' Enter 'x' Enter; wait_for "(Q)uit" || continue; }
    pid=$(pane_program_pid "$program") || { echo "FAIL: $program: no process"; fail=1; continue; }
    wait_settled "$pid"
    rows=${menu_rows[$program]}
    top=${menu_top[$program]}
    menu=$(pane | grep . | tail -n "$rows")
    check_that "$program: its menu at the bottom" [ "$(head -n 1 <<< "$menu")" = "$top" ]
    tm send-keys -t t C-z
    wait_for "Stopped" || continue
    tm send-keys -t t fg Enter
    wait_count "$top" 2 || continue
    wait_settled "$pid"
    check_that "$program after fg: the whole menu again, at the bottom" [ "$(pane | grep . | tail -n "$rows")" = "$menu" ]
    check_that "$program after fg: the menu once more, not twice" [ "$(count "$top")" = 2 ]
    # Above it the shell's fg and the job's name (and for paydex's first
    # menu the two notice lines, written in the same step).
    check_that "$program after fg: the shell's fg just above" grep -qx '$ fg' <(pane | grep . | tail -n $((rows + 4)))
    tm send-keys -t t q
    wait_until gone "$pid"
  done
}

# --- The signal matrix: every state with a child running, under one event
# each run. Each state is program, the way it starts the child, the child.
# "stubborn" is the stand-in deaf to SIGTERM and SIGHUP.
child_states=(
  "paydex shell standin" "paydex shell childbash" "paydex shell shelljob" "paydex typed stubborn"
  "filewright shell standin" "filewright shell childbash" "filewright shell shelljob"
  "rundeck typed standin" "rundeck shell childbash" "rundeck shell shelljob" "rundeck typed stubborn"
)
declare -A quit_key=([paydex]=q [filewright]=n [rundeck]=q)
# No process of the run is left: none in the pane's session but its shell,
# none (but that shell) working in the scratch folder.
run_gone() {  # the pane's shell
  local p
  [ -z "$(ps -o pid= -s "$1" | grep -vw "$1")" ] || return 1
  for p in /proc/[0-9]*; do
    [ "${p#/proc/}" = "$1" ] && continue
    [ "$(readlink "$p/cwd" 2> /dev/null)" = "$tmp" ] && [ "$(proc_state "${p#/proc/}")" != Z ] && return 1
  done
  return 0
}
run_left() {  # the pane's shell: what is left, for a failure
  ps -o pid,pgid,stat,args -s "$1" | grep -vw "$1"
}
# The terminal's foreground is the pane's shell's group.
shell_has_terminal() {  # the pane's shell
  [ "$(ps -o tpgid= -p "$1" | tr -d ' ')" = "$(ps -o pgid= -p "$1" | tr -d ' ')" ]
}
now_ms() { date +%s%3N; }
# Types a command at the pane's shell once it waits, and waits for the file
# it writes.
shell_note() {  # the pane's shell, the command, the file it writes
  rm -f "$tmp/$3"
  wait_for_input "$1" || return 1
  tm send-keys -t t "$2" Enter
  wait_for_file "$tmp/$3"
}
case_child_event() {  # event
  local event=$1 row program way child typed_child user pid shell kid tty mode what back_seen t0 t1 sig
  make_children
  for row in "${child_states[@]}"; do
    read -r program way child <<< "$row"
    [ -n "${only_child:-}" ] && [ "$child" != "$only_child" ] && continue
    what="$row, $event"
    typed_child=$child
    start_shell
    tty=$(tm display-message -p -t t '#{pane_tty}')
    user=$(tm display-message -p -t t '#{pane_pid}')
    shell_note "$user" "stty -a > before" before || continue
    tm send-keys -t t "SHELL='$tmp/${shell_of[$child]:-standin}' '$bindir/$program'" Enter
    pid=$(pane_program_pid "$program") || { echo "FAIL: $what: no process"; fail=1; continue; }
    reach_child "$program" "$way" || continue
    find_reader "$pid" "$child" || continue
    mode=$(stty -a -F "$tty")
    back_seen=$(count "${back_text[$program]}")
    # The program notes its child's mode every fifth of a second, for a stop
    # it cannot see (SIGSTOP): the last one noted comes back after fg.
    [ "$event" = stop_cont_fg ] && sleep 0.5
    case $event in
      stop | bg_fg | stop_cont_fg)
        if [ "$event" = stop_cont_fg ]; then kill -STOP "$pid"; else kill -TSTP "$pid"; fi
        wait_for "Stopped" || continue
        # In the background the job runs on, and stops (SIGTTIN) once its
        # child reads the terminal.
        if [ "$event" = bg_fg ]; then tm send-keys -t t bg Enter
        elif [ "$event" = stop_cont_fg ]; then kill -CONT "$pid"; fi
        shell_note "$user" "jobs > jobs.txt" jobs.txt
        tm send-keys -t t fg Enter
        wait_until holds_terminal "$kid"
        wait_for_input "$kid" || continue
        check_that "$what: the program goes on after fg" [ "$(proc_state "$pid")" != T ]
        check_that "$what: the child has the terminal after fg" holds_terminal "$kid"
        check_that "$what: the child's own terminal mode after fg" [ "$(stty -a -F "$tty")" = "$mode" ]
        if [ "$child" = standin ] || [ "$child" = stubborn ]; then tm send-keys -t t "line-$event" Enter
        else tm send-keys -t t "echo line-$event >> got.txt" Enter; fi
        check_that "$what: the child gets the line typed after fg" \
          wait_until grep -q -x -F "line-$event" "$tmp/got.txt"
        wait_for_input "$kid"
        tm send-keys -t t exit Enter
        if [ "$kid" != "$shell" ]; then
          wait_until gone "$kid" && wait_for_input "$shell"
          tm send-keys -t t exit Enter
        fi
        wait_count "${back_text[$program]}" $((back_seen + 1)) || continue
        wait_settled "$pid"
        check_that "$what: the program's screen once, nothing written twice" \
          [ "$(count "${back_text[$program]}")" = $((back_seen + 1)) ]
        check_that "$what: no prompt written twice" bash -c "! grep -qF -- '--> -->' <<<\"\$1\"" _ "$(pane -S -)"
        tm send-keys -t t "${quit_key[$program]}"
        wait_until gone "$pid"
        ;;
      term | hup | kill | quit | int | pipe | alrm | usr1 | usr2)
        sig=${event^^}
        t0=$(now_ms)
        kill -"$sig" "$pid"
        wait_until gone "$pid"
        check_that "$what: nothing of the run left (left: $(run_left "$user"))" wait_until run_gone "$user"
        t1=$(now_ms)
        [ "$child" = stubborn ] && echo "measured: $what: the last process of the run gone $((t1 - t0)) ms after SIG$sig"
        ;;
      closed)
        t0=$(now_ms)
        tmux_stop
        check_that "$what: nothing of the run left once the terminal closed" wait_until run_gone "$user"
        t1=$(now_ms)
        [ "$child" = stubborn ] && echo "measured: $what: the last process of the run gone $((t1 - t0)) ms after the terminal closed"
        continue
        ;;
    esac
    check_that "$what: nothing of the run left" wait_until run_gone "$user"
    check_that "$what: the user's shell has the terminal" wait_until shell_has_terminal "$user"
    shell_note "$user" "stty -a > after" after || continue
    check_that "$what: the user's terminal settings" settings_restored
  done
}
for event in stop bg_fg stop_cont_fg term hup kill closed; do
  eval "case_child_$event() { case_child_event $event; }"
done
# The other signals that end the program, each sent to it while the child
# deaf to SIGTERM and SIGHUP runs: a case of its own, as each waits for the
# job's ending.
for event in quit int pipe alrm usr1 usr2; do
  eval "case_child_$event() { only_child=stubborn case_child_event $event; }"
done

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
    wait_for "Make the window at least 80x24" || continue
    # shellcheck disable=SC2086
    type_keys "$pid" "${key_bytes[$program]}" ${change_keys[$program]}
    check_that "$program at 70x20: only the line about the size" [ "$(pane | grep -c .)" = 1 ]
    tm resize-window -t t -x 80 -y 25
    wait_until pane_is "$changed"
    check_that "$program after a shrink, a key and a grow: the screen as the model has it" pane_is "$changed"
  done
}

# --- 80x24: the screen is 80x25; the pane shows its rows 0-23 while row 24
# is blank, and rows 1-24 once row 24 holds something or has the cursor.
# The same keys on an 80x25 pane give the whole screen to compare with.
cursor_at() { tm display-message -p -t t '#{cursor_x},#{cursor_y},#{cursor_flag}'; }
# What an 80x24 pane shows of what an 80x25 pane showed: its 25 rows of
# text, then the cursor (x,y,flag), as pane_and_cursor gives them.
short_view() {  # the 80x25 pane and cursor
  local x y flag
  IFS=, read -r x y flag <<< "$(sed -n 26p <<< "$1")"
  if [ -n "$(sed -n 25p <<< "$1")" ] || { [ "$flag" = 1 ] && [ "$y" = 24 ]; }; then
    sed -n 2,25p <<< "$1"
    echo "$x,$((y - 1)),$flag"
  else
    sed -n 1,24p <<< "$1"
    echo "$x,$y,$flag"
  fi
}
pane_and_cursor() { pane; cursor_at; }
pane_shows() { [ "$(pane_and_cursor)" = "$1" ]; }
# Runs a program through its stages (bytes:keys each), noting the pane and
# the cursor before the first and after each in shots.
take_stages() {  # program rows stage...
  local program=$1 rows=$2 stage pid
  shift 2
  shots=()
  start_noted "'$bindir/$program'" 80 "$rows"
  wait_for "${first_text[$program]}" || return 1
  pid=$(pane_program_pid "$program") || { echo "FAIL: $program: no process"; fail=1; return 1; }
  stage_pid=$pid
  wait_settled "$pid"
  shots+=("$(pane_and_cursor)")
  for stage in "$@"; do
    # shellcheck disable=SC2086  # a stage's keys are a list
    type_keys "$pid" "${stage%%:*}" ${stage#*:} || return 1
    shots+=("$(pane_and_cursor)")
  done
}
case_short_window() {
  local program i want resize_at
  local -a full stages
  # scrivo3: the menu, Pascal's prompt, then names that are not there until
  # the prompts reach row 24 and the screen scrolls. filewright: a pass
  # with Info, then the next name; its windows end on row 23.
  declare -A program_stages=(
    [scrivo3]="4:Down@Enter $(printf '7:nosuch@Enter %.0s' $(seq 14))"
    [filewright]="9:memo.txt@Enter 1:i 1:y"
  )
  printf 'memo\n' > "$tmp/memo.txt"
  for program in scrivo3 filewright; do
    # A stage's keys are joined by @ in the table.
    stages=()
    for i in ${program_stages[$program]}; do stages+=("${i//@/ }"); done
    take_stages "$program" 25 "${stages[@]}" || continue
    full=("${shots[@]}")
    take_stages "$program" 24 "${stages[@]}" || continue
    check_that "$program on 80x24: runs" kill -0 "$stage_pid"
    for i in "${!full[@]}"; do
      want=$(short_view "${full[$i]}")
      check_that "$program on 80x24, stage $i: the pane shows the screen's rows it should" \
        [ "${shots[$i]}" = "$want" ]
      [ "${shots[$i]}" = "$want" ] || diff <(echo "$want") <(echo "${shots[$i]}")
    done
    # Where the program now waits (row 24 in use for scrivo3, blank for
    # filewright): a resize to 25 rows shows the whole screen, back to 24
    # the short view.
    resize_at=$((${#full[@]} - 1))
    want=$(short_view "${full[$resize_at]}")
    tm resize-window -t t -x 80 -y 25
    wait_until pane_shows "${full[$resize_at]}"
    check_that "$program grown to 80x25: the whole screen" pane_shows "${full[$resize_at]}"
    tm resize-window -t t -x 80 -y 24
    wait_until pane_shows "$want"
    check_that "$program back on 80x24: the short view again" pane_shows "$want"
    tm resize-window -t t -x 80 -y 25
    wait_until pane_shows "${full[$resize_at]}"
    check_that "$program on 80x25 once more: the whole screen" pane_shows "${full[$resize_at]}"
  done
}

# --- How a program ends: the cursor at the start of the line below
# everything it drew (a new line scrolled in when that is the window's last),
# shown, the attributes reset; the shell's prompt then stands there, under
# the last row drawn, and nothing drawn is beside or under it. So for every
# ending: a normal one, Ctrl-C, a signal that ends it, a crash; at a line
# program's prompt too.
case_ending() {
  local rows what program keys want_code last pid n lines prompt_at
  printf 'memo\n' > "$tmp/memo.txt"
  # what|program|keys (tmux send-keys, one word each)|exit code|a text on the last row drawn
  local -a endings=(
    "a conversion|scrivo3|Down Enter hello.doc Enter work. Enter|0|out>"
    "a conversion after the prompts reached row 24|scrivo3|Down Enter $(printf 'nosuch Enter %.0s' $(seq 14))hello.doc Enter work. Enter|0|out>"
    "Esc in the menu|scrivo3|Escape|0|Invalid choice"
    "Ctrl-C in the menu|scrivo3|Down C-c|6|╚"
    "n at the question|filewright|memo.txt Enter i n|0|╚"
    "Ctrl-C at the name|filewright|C-c|6|╚"
    "SIGTERM at the name|filewright|TERM|143|╚"
    "a crash (an abort) in the menu|scrivo3|Down ABRT|134|╚"
    "SIGTERM at a prompt|rundeck|TERM|143|Enter the program name -->"
    "SIGHUP at a prompt part typed|paydex|d f to HUP|129|Enter the name of the program -->to"
  )
  for rows in 25 24; do
    for ending in "${endings[@]}"; do
      IFS='|' read -r what program keys want_code last <<< "$ending"
      rm -f "$tmp/rc"
      # The shell's own report of a signal ("Terminated") goes to a file.
      start 80 "$rows" "exec 2> shell.err; '$bindir/$program' 2> err; echo \$? > rc.new; printf 'PROMPT\$ '; mv rc.new rc; sleep 60"
      wait_for "${first_text[$program]}" || continue
      pid=$(pane_program_pid "$program") || { echo "FAIL: $program: no process"; fail=1; continue; }
      for key in $keys; do
        wait_for_input "$pid" || break
        case $key in
          TERM | HUP | ABRT) kill -"$key" "$pid" ;;  # a signal to the program, not a key
          *) tm send-keys -t t "$key" ;;
        esac
      done
      wait_for_file "$tmp/rc"
      wait_for 'PROMPT$' || continue
      what="$program on $rows rows, $what"
      check_that "$what: exit code $(cat "$tmp/rc")" [ "$(cat "$tmp/rc")" = "$want_code" ]
      lines=$(pane)
      prompt_at=$(grep -n -F 'PROMPT$' <<< "$lines" | cut -d: -f1)
      n=$(wc -l <<< "$lines")
      check_that "$what: the prompt on a line of its own" [ "$(sed -n "${prompt_at}p" <<< "$lines")" = 'PROMPT$' ]
      check_that "$what: the prompt in the terminal's own colours" \
        [ "$(pane -e | sed -n "${prompt_at}p" | sed 's/ *$//')" = 'PROMPT$' ]
      check_that "$what: the last row drawn right above the prompt" \
        grep -qF -- "$last" <<< "$(sed -n "$((prompt_at - 1))p" <<< "$lines")"
      check_that "$what: nothing under the prompt" [ -z "$(sed -n "$((prompt_at + 1)),${n}p" <<< "$lines" | tr -d ' \n')" ]
      check_that "$what: the cursor shown" [ "$(tm display-message -p -t t '#{cursor_flag}')" = 1 ]
    done
  done
}

# --- Keys from the terminal, the output into a file: the screen would land
# in the file and the terminal would wait blank, so the program refuses in
# one line; keys and output both streams (a script) and the command line
# work as before.
case_output_elsewhere() {
  local program
  for program in scrivo3 filewright; do
    rm -f "$tmp/out.txt"
    start_noted "'$bindir/$program' > out.txt"
    wait_for_file "$tmp/rc"
    check_that "$program > file: refused" [ "$(cat "$tmp/rc")" = 1 ]
    check_that "$program > file: one line on standard error" [ "$(wc -l < "$tmp/err")" = 1 ]
    check_that "$program > file: it says why" grep -q "standard output to be a terminal" "$tmp/err"
    check_that "$program > file: within 79 columns" lines_fit "$tmp/err"
    check_that "$program > file: the file there and empty" test -f "$tmp/out.txt" -a ! -s "$tmp/out.txt"
    check_that "$program > file: nothing drawn" [ -z "$(pane | tr -d ' \n')" ]
    check_that "$program > file: settings untouched" settings_restored
  done
  rm -f "$tmp/out.txt"
  start_noted "printf '\\033' | '$bindir/scrivo3' > out.txt"
  wait_for_file "$tmp/rc"
  check_that "a script for scrivo3 into a file: exit code 0" [ "$(cat "$tmp/rc")" = 0 ]
  check_that "a script for scrivo3 into a file: the screen in it" grep -q "Invalid choice" "$tmp/out.txt"
  start_noted "'$bindir/scrivo3' -l c hello.doc hello.c > out.txt"
  wait_for_file "$tmp/rc"
  check_that "scrivo3 -l at a terminal, output into a file: exit code 0" [ "$(cat "$tmp/rc")" = 0 ]
  check_that "scrivo3 -l at a terminal: the program written" grep -q 'printf("Hello' "$tmp/hello.c"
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

# A terminal type that cannot place the cursor, and a window one row short
# (80x23: 80x24 is enough): nothing drawn, a message that says what is
# needed, what was seen and what to change, in lines of at most 79 columns.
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
      check_that "$program, TERM $term: lines within 79 columns" lines_fit "$tmp/err"
    done
    start_noted "'$bindir/$program'" 80 23
    wait_for_file "$tmp/rc"
    check_that "$program at 80x23: refused" [ "$(cat "$tmp/rc")" = 1 ]
    check_that "$program at 80x23: the size needed" grep -qx "$program: needs a terminal of at least 80 columns and 24 rows." "$tmp/err"
    check_that "$program at 80x23: the size seen" grep -qx "$program: This one has 80 columns and 23 rows." "$tmp/err"
    check_that "$program at 80x23: one row taller" grep -qx "$program: Make the window one row taller." "$tmp/err"
    check_that "$program at 80x23: lines within 79 columns" lines_fit "$tmp/err"
    check_that "$program at 80x23: draws nothing" bash -c "! grep -q '[╔*]' <<<\"\$1\"" _ "$(pane)"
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

# The line programs clear the screen at a terminal whose TERM can place the
# cursor, and under TERM=dumb leave it as it was: a line written before
# them is gone, or still there above what they write.
case_line_clear() {
  local program term first
  declare -A first_row=([credits]="$(printf '*%.0s' $(seq 70))" [tobasic]="(C) 1988 Edwin K. Vorley")
  for program in credits tobasic; do
    for term in xterm-256color dumb; do
      start 80 25 "echo 'written before'; TERM=$term '$bindir/$program' < /dev/null; echo \$? > rc; sleep 60"
      wait_for_file "$tmp/rc"
      first=$(pane | sed -n 1p)
      if [ $term = dumb ]; then
        check_that "$program, TERM=dumb: the screen not cleared" [ "$first" = "written before" ]
        check_that "$program, TERM=dumb: its text under the line before" [ "$(pane | sed -n 2p)" = "${first_row[$program]}" ]
      else
        check_that "$program, TERM=$term: the screen cleared, its text from the top ($first)" \
          [ "$first" = "${first_row[$program]}" ]
      fi
    done
  done
}

declare -F "case_$case_name" > /dev/null || { echo "no case $case_name"; exit 2; }
"case_$case_name"
[ $fail -eq 0 ] && echo "terminal events, $case_name: all passed"
exit $fail
