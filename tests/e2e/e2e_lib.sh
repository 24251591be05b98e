# Sourced at the top of every end-to-end script (sh or bash), after
# need_tools.sh when the script needs a tool:
#   . "$(dirname "$0")/e2e_lib.sh"
# fail is 1 once a check has failed; a script ends with `exit $fail`.
fail=0

# How long any wait polls before it gives up, in tenths of a second: a
# loaded machine may be slow to start a program.
e2e_wait_tenths=600

check() {  # got, want, what
  if [ "$1" != "$2" ]; then echo "FAIL: $3 (got '$1', want '$2')"; fail=1; fi
}

# Runs the command every tenth of a second until it succeeds, within the
# time limit.
wait_until() {
  for _ in $(seq "$e2e_wait_tenths"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

# A file that exists and is not empty.
wait_for_file() {
  wait_until test -s "$1" && return 0
  echo "FAIL: timed out waiting for $1"; fail=1; return 1
}

# --- Programs in a terminal: tmux on a private server, one session "t".
# Each start gets a fresh server, so none races with the last one going
# away. e2e_tmux_flags holds extra tmux options (-u for UTF-8);
# e2e_capture_flags extra capture-pane options for every look at the pane
# (-S - to take in the history).
# Under CTest the names carry the build's tag (E2E_RUN_TAG), so that the
# cleanup fixture (end_leftovers.sh) ends the servers of a test that CTest
# killed at its time limit, and only this build's.
e2e_socket_base="kestryn-e2e-${E2E_RUN_TAG:+$E2E_RUN_TAG-}$$"
e2e_starts=0
sock="$e2e_socket_base-0"
e2e_tmux_flags=""
e2e_capture_flags=""

tm() { tmux $e2e_tmux_flags -L "$sock" "$@"; }

tmux_start() {  # shell command, [columns], [rows] (80x25 unless given)
  tm kill-server 2> /dev/null
  e2e_starts=$((e2e_starts + 1))
  sock="$e2e_socket_base-$e2e_starts"
  tm -f /dev/null new-session -d -s t -x "${2:-80}" -y "${3:-25}" "$1"
}

tmux_stop() { tm kill-server 2> /dev/null; }

# The pane's text; extra arguments go to capture-pane (-e, -S -).
pane() { tm capture-pane -p -t t $e2e_capture_flags "$@" 2> /dev/null; }

pane_has() { pane | grep -qF -- "$1"; }

wait_for() {  # a fixed text on the pane
  wait_until pane_has "$1" && return 0
  echo "FAIL: timed out waiting for '$1'"; pane; fail=1; return 1
}

# The pid of the program of that name that runs on the pane's terminal,
# once it has started.
pane_program_pid() {  # name
  local tty
  tty=$(tm display-message -p -t t '#{pane_tty}') || return 1
  wait_until pgrep -t "${tty#/dev/}" -x "$1" | head -n 1 | grep .
}

# --- Process states, from /proc.
# The state letter (R, S, T, Z, ...); fails once the process is gone.
proc_state() {  # pid
  local stat
  stat=$(cat "/proc/$1/stat" 2> /dev/null) || return 1
  stat=${stat##*) }
  echo "${stat%% *}"
}

# The process sleeps in a read or a poll (where the programs wait for a key)
# with no signal pending for it: whatever it was sent or typed before has
# been dealt with, and it still runs.
waiting_for_input() {  # pid
  [ "$(proc_state "$1")" = S ] || return 1
  case $(cat "/proc/$1/wchan" 2> /dev/null) in
    *poll* | *select* | wait_woken | n_tty_read) ;;
    *) return 1 ;;
  esac
  ! grep -qE '^(SigPnd|ShdPnd):[[:space:]]*0*[1-9a-f]' "/proc/$1/status" 2> /dev/null
}

wait_for_input() {  # pid
  wait_until waiting_for_input "$1" && return 0
  echo "FAIL: timed out waiting for process $1 to wait for input"; fail=1; return 1
}

# The bytes the process has read so far, from any descriptor.
bytes_read() { awk '/^rchar:/ { print $2 }' "/proc/$1/io" 2> /dev/null; }

has_read() {  # pid count: it has read that many bytes and waits again
  [ "$(bytes_read "$1")" -ge "$2" ] && waiting_for_input "$1"
}

# The process writes a replacement file in a folder: one without a name
# there yet (O_TMPFILE), or a temporary name of its own.
writing_replacement() {  # pid folder
  local dir f
  dir=$(cd "$2" && pwd -P) || return 1
  for f in /proc/"$1"/fd/*; do
    case $(readlink "$f" 2> /dev/null) in "$dir"/\#*" (deleted)" | "$dir"/.tmp-*) return 0 ;; esac
  done
  return 1
}

# The pane looks the same twice in a row (text, attributes, cursor): tmux
# has drawn all a program wrote before it went back to waiting.
e2e_last_look=""
pane_unchanged() {
  local now
  now=$(pane -e; tm display-message -p -t t '#{cursor_x},#{cursor_y},#{cursor_flag}')
  [ "$now" = "$e2e_last_look" ] && return 0
  e2e_last_look=$now
  return 1
}

# The program waits for a key and the pane shows all it has drawn.
wait_settled() {  # pid
  e2e_last_look=""
  wait_for_input "$1" || return 1
  wait_until pane_unchanged && return 0
  echo "FAIL: the pane never settled"; fail=1; return 1
}

check_that() {  # what, then a command that must succeed
  e2e_what=$1; shift
  "$@" || { echo "FAIL: $e2e_what"; fail=1; }
}

# A scratch folder of the script's own in $tmp (its real path), removed at
# the end with everything in it, together with the script's tmux server and
# background jobs. Under CTest it is in E2E_SCRATCH_ROOT, where the cleanup
# fixture ends whatever still works in it.
make_scratch() {
  if [ -n "${E2E_SCRATCH_ROOT:-}" ]; then
    mkdir -p "$E2E_SCRATCH_ROOT" && tmp=$(mktemp -d "$E2E_SCRATCH_ROOT/e2e.XXXXXX") || exit 1
  else
    tmp=$(mktemp -d) || exit 1
  fi
  tmp=$(cd "$tmp" && pwd -P)
  trap e2e_cleanup EXIT
}
e2e_cleanup() {
  kill $(jobs -p) 2> /dev/null
  tmux_stop
  chmod -R u+w "$tmp" 2> /dev/null
  rm -rf "$tmp"
}
