#!/bin/sh
# Drives a built paydex from a pipe. Usage: paydex_pipe_test.sh PAYDEX
set -u
. "$(dirname "$0")/e2e_lib.sh"
paydex=$1
make_scratch
work=$tmp
cd "$work" || exit 1

fail_now() {  # what: the first failure ends the script
  echo "FAIL: $*"
  echo "--- output:"
  cat out
  exit 1
}

# Runs paydex on the given keys; the output without CRs is in "out".
run() {
  printf "$1" > in
  code=0
  "$paydex" < in > raw || code=$?
  tr -d '\r' < raw > out
}

line_of() { grep -n -x -F -- "$1" out | head -n 1 | cut -d: -f1; }
last_line_of() { grep -n -x -F -- "$1" out | tail -n 1 | cut -d: -f1; }

cat > dbase.exe <<'SCRIPT'
#!/bin/sh
echo "dbase ran with $# arguments in $(pwd -P)"
SCRIPT
cat > fakeshell <<'SCRIPT'
#!/bin/sh
echo "shell ran"
SCRIPT
chmod +x dbase.exe fakeshell

box_top='**************Enter your choice below*****************'

# A calculation and q.
run 'c10\r40\rs1yyq'
[ "$code" -eq 0 ] || fail_now "calculation: exit code $code"
grep -q -x -F 'Total Deductions ----------->       93.29' out || fail_now "calculation: total"
grep -q -x -F 'Payout ---------------------------->      306.71' out || fail_now "calculation: payout"
[ "$(grep -c -x -F "$box_top" out)" -eq 2 ] || fail_now "calculation: the box is not drawn twice"

# A wage typed as no number after a good calculation: refused, not worked
# out from the last wage; every question is still asked, and q still quits.
run 'c10\r40\rs1yyc$10\r40\rs1yyq'
[ "$code" -eq 0 ] || fail_now "a wage that is no number: exit code $code"
grep -q -x -F 'Hourly wage not a number: calculation refused' out || fail_now "a wage that is no number: no refusal"
[ "$(grep -c -F 'Payout ---' out)" -eq 1 ] || fail_now "a wage that is no number: a second report"

# d starts dbase.exe from the current directory; its output comes after the
# echoed key and before the box drawn again.
run 'ddq'
[ "$code" -eq 0 ] || fail_now "dbase: exit code $code"
ran=$(line_of "dbase ran with 0 arguments in $work")
key=$(last_line_of 'd')
box=$(last_line_of "$box_top")
[ -n "$ran" ] || fail_now "dbase.exe did not run"
[ "$key" -lt "$ran" ] && [ "$ran" -lt "$box" ] || fail_now "dbase: output out of order"

# A typed name; a missing program is named with the reason under the name.
run 'dfdbase.exe\rdfmissing.exe\rq'
[ "$code" -eq 0 ] || fail_now "typed name: exit code $code"
[ "$(grep -c -F 'dbase ran' out)" -eq 1 ] || fail_now "typed name: runs"
typed=$(line_of 'Enter the name of the program -->missing.exe')
[ -n "$typed" ] || fail_now "typed name: not echoed"
[ "$(sed -n "$((typed + 1))p" out)" = "paydex: ./missing.exe: not found" ] || fail_now "typed name: no report"
[ "$(sed -n "$((typed + 3))p" out)" = "$box_top" ] || fail_now "typed name: the menu does not follow the report"

# s starts the user's shell.
printf 'dsq' > in
code=0
SHELL="$work/fakeshell" "$paydex" < in > raw || code=$?
tr -d '\r' < raw > out
[ "$code" -eq 0 ] || fail_now "shell: exit code $code"
grep -q -x -F 'shell ran' out || fail_now "shell: not started"

# Keys typed for the child reach the child: paydex takes no more of a piped
# input than it uses (bash, unlike dash, reads a pipe no further than it must).
code=0
printf 'dsecho child read this line\nexit\nq' | SHELL=/bin/bash "$paydex" > raw || code=$?
tr -d '\r' < raw > out
[ "$code" -eq 0 ] || fail_now "keys for the shell: exit code $code"
grep -q -x -F 'child read this line' out || fail_now "keys for the shell: the shell did not get them"

# Input that ends before q.
run 'x'
[ "$code" -eq 6 ] || fail_now "end of input: exit code $code"

echo "ok"
