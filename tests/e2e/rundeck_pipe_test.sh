#!/usr/bin/env bash
# rundeck with standard input from a pipe, starting a helper that records its
# arguments (copied in as tool.exe) and the command interpreter.
set -u
. "$(dirname "$0")/e2e_lib.sh"
bin=$1
helper=$2
make_scratch
cd "$tmp"
cp "$helper" tool.exe
export KESTRYN_RECORD_FILE=$tmp/record.txt
# The arguments of every run, one run per line, words joined by commas.
runs() {
  [ -f record.txt ] || return 0
  awk '/^argv0=/{line=""; n=0} /^arg=/{sub(/^arg=/,""); line = (n++ ? line "," : "") $0} /^end$/{print "[" line "]"}' record.txt
  rm -f record.txt
}
dialogue() {  # script, expected runs, what
  printf "$1" | timeout 10 "$bin" > out.txt
  check "$?" 0 "$3: exit code"
  check "$(runs | tr '\n' ' ')" "$2" "$3"
}

dialogue 'tool.exe one\nq' '[one] ' 'name and argument on one line'
dialogue 'tool.exe\none\naq' '[one] [one] ' 'again'
dialogue 'tool.exe\none\nstwo\nq' '[one] [two] ' 'same program, another list'
dialogue 'tool.exe\none\ns\nq' '[one] [one] ' 'Enter alone keeps the list'
dialogue 'tool.exe\none\ns   \nq' '[one] [] ' 'blanks empty the list'
dialogue 'tool.exe one two\nsq' '[one] [two] ' 'the third word answers s'
dialogue 'nothing.exe\none\ndtool.exe\nthree\nq' '[three] ' 'a missing program, then a different one'
dialogue 'tool.exe\r\none\r\nAa' '[one] ' 'upper-case A quits'
dialogue '\n\nq' '' 'Enter alone at the first prompt'
# Ctrl-Z ends the line it is typed in, nothing more: later lines and the
# menu keys are still read.
dialogue 'tool.exe\032yy\nzz\naq' '[zz] [zz] ' 'Ctrl-Z inside the program name'
dialogue 'tool.exe\none\nstwo\032three\naq' '[one] [two] [two] ' 'Ctrl-Z inside a later answer'

# Every line end rundeck writes is CR LF; a program that cannot start is
# named with the reason on the line under the answer, and the menu follows.
printf 'nothing.exe\nx\nq' | timeout 10 "$bin" > out.txt
if LC_ALL=C grep -q -v $'\r$' out.txt; then echo "FAIL: a line end without CR"; fail=1; fi
check "$(LC_ALL=C grep -A 3 -- 'Enter the argument list -->' out.txt | tr -d '\r')" \
  "$(printf 'Enter the argument list -->\nrundeck: ./nothing.exe: not found\n\n|-----------------------------------------------|')" \
  "a missing program"
check "$(head -c 68 out.txt)" "$(printf '%.0s*' $(seq 68))" "the banner comes first"
printf 'x' > notes.txt
printf 'notes.txt\n\nq' | timeout 10 "$bin" > out.txt
check "$?" 0 "a file that is no program: exit code"
check "$(grep -c 'rundeck: ./notes.txt: permission denied' out.txt)" 1 "a file that is no program"
rm -f notes.txt

# l: the listing through the command interpreter; the pause takes one byte.
# The first listing holds the .exe names and every file with an execute bit.
touch other.com readme.txt
printf '#!/bin/sh\n' > script
chmod +x script
printf 'tool.exe\n\nlKq' | timeout 10 "$bin" > out.txt
check "$?" 0 "listing: exit code"
check "$(grep -c "^script  *tool.exe"$'\r$' out.txt)" 1 "the programs' listing"
grep -q 'other.com' out.txt || { echo "FAIL: the .com listing"; fail=1; }
grep -q 'readme.txt' out.txt && { echo "FAIL: a file that is no program is listed"; fail=1; }
grep -q 'Press any key to continue' out.txt || { echo "FAIL: no pause"; fail=1; }
check "$(grep -c -- '^ -->' out.txt)" 2 "the menu comes back after the listing"
check "$(tail -c 6 out.txt)" "$(printf -- '-->q\r')" "the pause took one byte and q quit"
rm -f other.com readme.txt script record.txt

# m: the shell reads the rest of the script; rundeck goes on when it exits.
# The shell reads a pipe in blocks, the rest of the script with it: the menu
# then finds the input ended, no answer (exit 6).
printf 'tool.exe\n\nmecho shell-ran > shell.txt\nexit\n' | SHELL=/bin/sh timeout 10 "$bin" > out.txt
check "$?" 6 "shell: exit code"
check "$(cat shell.txt 2>/dev/null)" "shell-ran" "the shell ran the script's command"
rm -f record.txt

# Ctrl-C at the menu or in a line: the default action of SIGINT, told apart
# from an exit with code 130 (a shell's $? is 130 for both).
how_it_ended() {  # command..., its output dropped
  perl -e 'open(my $say, ">&", \*STDOUT); open(STDOUT, ">", "/dev/null"); system @ARGV;
    print $say ($? & 127 ? "signal " . ($? & 127) : "exit " . ($? >> 8))' -- "$@"
}
for script in 'tool.exe\none\n\003' 'tool.exe\n\003\n'; do
  check "$(printf "$script" | how_it_ended timeout 10 "$bin" 2> /dev/null)" "signal 2" "Ctrl-C in '$script'"
done

# A long word and a long line are taken whole.
rm -f record.txt
long=$(printf 'x%.0s' $(seq 300))
printf "./tool.exe $long\nq" | timeout 10 "$bin" > /dev/null
check "$(runs)" "[$long]" "a 300-character argument"

# A child started from a pipe stays in rundeck's process group. A stop sent
# to rundeck stops the child with it, and a continue of rundeck continues
# both: the child reads what follows, and rundeck goes on to its menu. A
# signal that ends rundeck reaches the child, which does not outlive it.
# For the stop, rundeck runs in a process group of its own, led from this
# script's: one a stop stops (in an orphaned group, as this script's may be,
# the system drops it), without the job control that would end this
# script's loops. own_group replaces the (background) shell it runs in.
if command -v python3 > /dev/null; then
  own_group() { exec python3 -c 'import os, sys; os.setpgid(0, 0); os.execv(sys.argv[1], sys.argv[1:])' "$@"; }
  ways="TSTP TERM HUP"
else
  own_group() { exec "$@"; }
  ways="TERM HUP"
  echo "skipped: a stop while a child runs (no python3)"
fi
child_pid() { sed -n 's/^pid=//p' record.txt 2> /dev/null | grep .; }
stopped() { [ "$(proc_state "$1")" = T ]; }
running() { local s; s=$(proc_state "$1") && [ "$s" != T ]; }
gone() { ! kill -0 "$1" 2> /dev/null; }
mkfifo keys
for how in $ways; do
  rm -f record.txt
  own_group "$bin" < keys > out.txt &
  pid=$!
  exec 3> keys
  printf 'tool.exe read\n' >&3
  wait_until child_pid > /dev/null || { echo "FAIL: $how: no child"; fail=1; exec 3>&-; wait $pid; continue; }
  child=$(child_pid)
  if [ $how = TSTP ]; then
    kill -TSTP $pid
    check_that "a stop of rundeck stops its child" wait_until stopped "$child"
    check_that "rundeck stopped" wait_until stopped $pid
    kill -CONT $pid
    check_that "a continue of rundeck continues its child" wait_until running "$child"
    printf 'xq' >&3
    wait $pid
    check "$?" 0 "after a stop and a continue: exit code"
    check_that "after a stop and a continue: the child has ended" gone "$child"
    check "$(grep -c '(Q)uit' out.txt)" 1 "after a stop and a continue: the menu"
  else
    kill -$how $pid
    { wait $pid; } 2> /dev/null  # without bash's line naming the signal
    check "$?" $((128 + $(kill -l $how))) "SIG$how while a child runs: ends by it"
    check_that "SIG$how while a child runs: no child left" gone "$child"
  fi
  exec 3>&-
done
rm -f keys record.txt

[ $fail -eq 0 ] && echo "rundeck pipe: all passed"
exit $fail
