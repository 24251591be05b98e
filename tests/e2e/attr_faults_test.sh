#!/usr/bin/env bash
# fileflag when something goes wrong in the middle of a change, made to
# happen by strace after every call on the file (and every holding or
# releasing of signals) once the program has opened it: another file or a
# symbolic link renamed over the name at that point, a signal that ends the
# program there, the call failing. Whatever the point, the file renamed in
# (or the one the link points to) keeps its mode and attributes, a
# read-only file that stays read-only is never left writable (root never
# even makes it writable for a moment), and exit status 0 means the whole
# change landed.
set -u
. "$(dirname "$0")/need_tools.sh" strace getfattr setfattr pgrep
. "$(dirname "$0")/e2e_lib.sh"
. "$(dirname "$0")/attr_peers_lib.sh"
fileflag=$1
make_scratch
# A run stopped by its injected SIGSTOP outlives its strace: both are ended.
run_pid="" prog_pid=""
trap 'kill -KILL $prog_pid $run_pid 2> /dev/null; e2e_cleanup' EXIT
trap 'exit 1' INT TERM HUP
start_watchdog 480
chmod 755 "$tmp"
# A leak checker cannot run under a tracer: a sanitizer's build would end
# every run with a failure of its own.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
cd "$tmp" || exit 1
if ! strace -qq -o /dev/null true 2> /dev/null; then
  echo "skipped: strace cannot trace here"
  exit 77
fi
printf 'x' > probe
if ! setfattr -n user.test -v 1 probe 2> /dev/null; then
  echo "skipped: no user extended attributes on $tmp"
  exit 77
fi

stored() { getfattr --only-values -n user.DOSATTRIB "$1" 2> /dev/null; }
mode() { stat -c %a "$1"; }

# strace's options for the user the program runs as (-u NAME), or none.
as=()

# The points to act at, from a run that nothing disturbs: from the open of
# the file (by its name, as given) to the end, every call on the file (by
# its name or on the descriptor the open gave) and every holding or
# releasing of signals, each as NAME:N (the Nth call of that name, as
# strace's when= counts them). A stop after any other call is the same as
# a stop after the one before it, and another call's failure is not the
# file's (a sanitizer's run makes hundreds, and probes memory with them).
points() {  # file, then the command
  local file=$1
  shift
  strace -qq -o "$tmp/clean.trace" "${as[@]}" "$@" > /dev/null 2>&1
  awk -v file="\"$file\"" '
    /^(---|\+\+\+)/ { next }
    { n = $0; sub(/\(.*/, "", n); count[n]++ }
    fd == "" && n ~ /^open(at|at2)?$/ && index($0, file) {
      if ($NF ~ /^[0-9]+$/) fd = $NF
      print n ":" count[n]
      next
    }
    fd == "" { next }
    index($0, file) || index($0, n "(" fd ",") == 1 || index($0, n "(" fd ")") == 1 || n == "rt_sigprocmask" {
      print n ":" count[n]
    }' "$tmp/clean.trace"
}

# Runs the command under strace with one injection, in the background;
# sets run_pid (strace's) and prog_pid (the program's, once it runs).
start_injected() {  # injection, then the command
  local inject=$1
  shift
  strace -qq -o "$tmp/run.trace" -e inject="$inject" "${as[@]}" "$@" > "$tmp/out" 2> "$tmp/err" &
  run_pid=$!
  prog_pid=""
  for _ in $(seq 100); do
    prog_pid=$(pgrep -P "$run_pid") && break
    kill -0 "$run_pid" 2> /dev/null || break
    sleep 0.05
  done
}

# The program has stopped at the injected SIGSTOP, or has ended. (Under
# strace it shows the state of a tracing stop at every call, so the trace
# says when the stop is the signal's.)
stopped_or_gone() {
  [ -n "$prog_pid" ] && kill -0 "$prog_pid" 2> /dev/null || return 0
  grep -q '^--- stopped by SIGSTOP' "$tmp/run.trace" 2> /dev/null
}

# Waits for the run to end, within a time limit; gives its exit status.
finish_run() {
  timeout 60 tail -s 0.05 --pid="$run_pid" -f /dev/null ||
    kill -KILL $prog_pid "$run_pid" 2> /dev/null
  wait "$run_pid"
}

# Whether a run's stop was reached: the program still exists, stopped.
is_stopped() {
  [ -n "$prog_pid" ] && kill -0 "$prog_pid" 2> /dev/null &&
    grep -q '^--- stopped by SIGSTOP' "$tmp/run.trace" 2> /dev/null
}

# The run's stop came before its first open of the file that worked (in
# run.trace).
stopped_before_open() {  # file
  awk -v file="\"$1\"" '
    /^--- SIGSTOP/ { exit 0 }
    { n = $0; sub(/\(.*/, "", n) }
    n ~ /^open(at|at2)?$/ && index($0, file) && $NF ~ /^[0-9]+$/ { exit 1 }' "$tmp/run.trace"
}

# --- Another file renamed over the name while the change is under way.
# DOC (0644) is the file named; OTHER (0600, no attributes) is renamed over
# its name at the point; KEEP is a second name of DOC.
race_setup() {
  rm -f doc other keep
  printf 'doc' > doc
  printf 'other' > other
  chmod 644 doc
  chmod 600 other
  ln doc keep
}
race_setup
for action in --read-only:0x1:444 --system:0x7:444 --hidden:0x2:644; do
  IFS=: read -r act word final <<< "$action"
  reached=0
  for point in $(points doc "$fileflag" "$act" doc); do
    race_setup
    start_injected "${point%%:*}:signal=SIGSTOP:when=${point##*:}" "$fileflag" "$act" doc
    wait_until stopped_or_gone
    if is_stopped; then
      reached=$((reached + 1))
      mv -f other doc
      kill -CONT "$prog_pid"
    fi
    finish_run
    status=$?
    what="$act, another file renamed over the name after $point"
    # The change is the first file's or, where this run's stop came before
    # its open (the runs' calls do not always match), wholly the second's.
    whole_second="$( ((16#${word#0x} & 1)) && echo 400 || echo 600) $word"
    stopped_before_open doc || whole_second="(none)"
    got="$(mode keep) $(stored keep) / $(mode doc) $(stored doc)"
    if [ "$status" -eq 0 ]; then
      case $got in
        "$final $word / 600 " | "644  / $whole_second") ;;
        *) echo "FAIL: $what: the file opened, then the file renamed in: '$got'"; fail=1 ;;
      esac
    else
      check "$got" "644  / 600 " "$what: failed (status $status), both files as they were"
    fi
  done
  [ "$reached" -gt 0 ] || { echo "FAIL: $act: no point to stop at"; fail=1; }
done

# A symbolic link renamed over the name at any point never leads the change
# to the file it points to: the change is the first file's, or refused.
link_setup() {
  rm -f doc keep target lnk
  printf 'doc' > doc
  printf 'target' > target
  chmod 644 doc
  chmod 600 target
  ln doc keep
  ln -s target lnk
}
link_setup
for action in --read-only:0x1:444 --hidden:0x2:644; do
  IFS=: read -r act word final <<< "$action"
  for point in $(points doc "$fileflag" "$act" doc); do
    link_setup
    start_injected "${point%%:*}:signal=SIGSTOP:when=${point##*:}" "$fileflag" "$act" doc
    wait_until stopped_or_gone
    if is_stopped; then
      mv -f lnk doc
      kill -CONT "$prog_pid"
    fi
    finish_run
    status=$?
    what="$act, a symbolic link renamed over the name after $point"
    check "$(mode target) $(stored target)" "600 " "$what: the file it points to is untouched"
    if [ "$status" -eq 0 ]; then
      check "$(mode keep) $(stored keep)" "$final $word" "$what: the file opened got the change"
    else
      check "$(mode keep) $(stored keep)" "644 " "$what: refused (status $status), the file opened as it was"
    fi
  done
done

# --- As a user who needs the write permission to change the attributes (and
# as root, who does not): a signal that ends the program at any point, or a
# call that fails there, leaves a read-only file read-only.
users=("")
if [ "$(id -u)" -eq 0 ] && id nobody > /dev/null 2>&1; then
  users+=(nobody)
  mkdir "$tmp/nobody"
  chown nobody "$tmp/nobody"
fi
for user in "${users[@]}"; do
  as=()
  dir=$tmp
  if [ -n "$user" ]; then
    as=(-u "$user")
    dir=$tmp/nobody
  fi
  cd "$dir" || exit 1
  ro_setup() {  # the file, read-only, with the word $start
    rm -f ro
    printf 'protected' > ro
    [ -n "$user" ] && chown "$user" ro
    setfattr -n user.DOSATTRIB -v "\"$start\"" ro
    chmod 444 ro
  }
  who=${user:-$(id -un)}
  # Each from a read-only word to another.
  for action in --system:0x1:0x7 --read-only:0x21:0x1; do
    IFS=: read -r act start word <<< "$action"
    ro_setup
    all=$(points ro "$fileflag" "$act" ro)
    [ -n "$all" ] || { echo "FAIL: $act as $who: no point to act at"; fail=1; continue; }
    for point in $all; do
      name=${point%%:*} nth=${point##*:}

      # A stop there: root never makes the file writable, even for a moment.
      if [ "$(id -un)" = "$who" ] && [ "$(id -u)" -eq 0 ]; then
        ro_setup
        start_injected "$name:signal=SIGSTOP:when=$nth" "$fileflag" "$act" ro
        wait_until stopped_or_gone
        if is_stopped; then
          check "$(mode ro)" 444 "$act as root, stopped after $point: the file stays read-only"
          kill -CONT "$prog_pid"
        fi
        finish_run
      fi

      # A signal that ends the program there.
      ro_setup
      start_injected "$name:signal=SIGTERM:when=$nth" "$fileflag" "$act" ro
      finish_run
      status=$?
      what="$act as $who, ended by a signal after $point"
      check "$(mode ro)" 444 "$what: the file stays read-only"
      if [ "$status" -eq 0 ]; then
        check "$(stored ro)" "$word" "$what: status 0, so the change landed"
      else
        case $(stored ro) in
          "$start" | "$word") ;;
          *) echo "FAIL: $what: the attribute is '$(stored ro)'"; fail=1 ;;
        esac
      fi

      # The call fails there.
      ro_setup
      start_injected "$name:error=EIO:when=$nth" "$fileflag" "$act" ro
      finish_run
      status=$?
      what="$act as $who, $point failing"
      if [ "$status" -eq 0 ]; then
        check "$(mode ro) $(stored ro)" "444 $word" "$what: status 0, so the change landed"
      else
        check "$status" 1 "$what: exit code"
        [ "$name" = write ] || check_that "$what: a line saying so (got '$(cat "$tmp/err")')" \
          grep -q "^fileflag: ro: " "$tmp/err"
        # Only a user who needs the write permission for the change, and
        # whose putting back of the mode fails, can be left with it.
        case $user:$name in
          ?*:chmod | ?*:fchmod | ?*:fchmodat | ?*:fchmodat2) ;;
          *) check "$(mode ro)" 444 "$what: the file stays read-only" ;;
        esac
      fi
    done
  done
  cd "$tmp" || exit 1
done
as=()

# --- --info with a call failing at any point: status 0 only with the true
# word, else a line saying so and no word it did not read.
printf 'hidden' > seen
setfattr -n user.DOSATTRIB -v '"0x23"' seen
chmod 444 seen
for point in $(points seen "$fileflag" --info seen); do
  start_injected "${point%%:*}:error=EIO:when=${point##*:}" "$fileflag" --info seen
  finish_run
  status=$?
  what="--info, $point failing"
  shown=$(sed -n 's/^The attribute number of file ->//p' "$tmp/out")
  if [ "$status" -eq 0 ]; then
    check "$(sed -n 3,4p "$tmp/out")" "$(attr_info_lines 23)" "$what: status 0, so the true word"
  else
    check "$status" 1 "$what: exit code"
    check_that "$what: a line saying so (got '$(cat "$tmp/err")')" grep -q "^fileflag: seen: " "$tmp/err"
    [ -z "$shown" ] || check "$shown" 0023 "$what: the number it shows"
  fi
done

# --- A file server's record of a version we do not know: left as it is, and
# said so.
blob=0x00000600060000000100000021000000a1a2a3a4a5a6a7a8b1b2b3b4
printf 'x' > future
setfattr -n user.DOSATTRIB -v "$blob" future
for act in --hidden --normal --read-only; do
  "$fileflag" "$act" future 2> "$tmp/err"
  check "$?" 1 "$act on a record of version 6: exit code"
  check_that "$act on a record of version 6: a line saying so (got '$(cat "$tmp/err")')" \
    grep -q "^fileflag: future: " "$tmp/err"
  check "$(getfattr -n user.DOSATTRIB -e hex future 2> /dev/null | sed -n 's/^user.DOSATTRIB=//p')" \
    "$blob" "$act on a record of version 6: the record kept"
done

[ $fail -eq 0 ] && echo "attribute faults: all passed"
exit $fail
