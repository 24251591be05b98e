#!/usr/bin/env bash
# --help, --version and unknown options for every program, with no terminal
# (a new session, so none to take over) and standard input closed; and a
# standard output that cannot be written (/dev/full, closed) fails each one;
# the end of the input ends every dialogue with 6.
# Arguments: the program paths.
set -u
. "$(dirname "$0")/e2e_lib.sh"
make_scratch
cd "$tmp"
esc=$(printf '\033')

# Keys that take each program to a normal end, and a file for them to use.
printf 'Hello\n' > a.txt
declare -A keys=(
  [scrivo2]='x'
  [scrivo3]=$'\033'
  [tobasic]=$'a.txt\r'
  [paydex]='q'
  [fileflag]=$'a.txt\rxn'
  [filewright]=$'a.txt\r\033n'
  [rundeck]=$'/bin/true\n\nq'
  [credits]=''
)

for bin in "$@"; do
  name=$(basename "$bin")
  # --help: the usage, on standard output only, no escape byte, exit 0.
  setsid "$bin" --help <&- > help.out 2> help.err
  check "$?" 0 "$name --help exit code"
  grep -q "^Usage: $name" help.out || { echo "FAIL: $name --help has no usage line"; fail=1; }
  grep -q "Exit status" help.out || { echo "FAIL: $name --help names no exit status"; fail=1; }
  # It names the codes this script sees every program give: 0, 1 and 2.
  status=$(sed -n '/^Exit status/,$p' help.out | tr '\n' ' ')
  for code in 0 1 2; do
    grep -Eq "(: |, )$code [a-z]" <<< "$status" || { echo "FAIL: $name --help does not name exit status $code"; fail=1; }
  done
  grep -q "$esc" help.out && { echo "FAIL: $name --help writes an escape byte"; fail=1; }
  awk 'length > 79 { exit 1 }' help.out || { echo "FAIL: $name --help has a line over 79 columns"; fail=1; }
  check "$(wc -c < help.err)" 0 "$name --help writes to standard error"
  # --version: the name and the suite's version.
  setsid "$bin" --version <&- > version.out 2>&1
  check "$?" 0 "$name --version exit code"
  grep -Eq "^$name( [0-9.]+)? \(KESTRYN suite [0-9]+\.[0-9]+\.[0-9]+\)$" version.out ||
    { echo "FAIL: $name --version: $(cat version.out)"; fail=1; }
  grep -q "$esc" version.out && { echo "FAIL: $name --version writes an escape byte"; fail=1; }
  # Anywhere before "--", after other arguments too; the first of the two wins.
  setsid "$bin" -x a.txt --help <&- > late.out 2> late.err
  check "$?" 0 "$name -x a.txt --help exit code"
  cmp -s late.out help.out || { echo "FAIL: $name -x a.txt --help is not the help"; fail=1; }
  check "$(wc -c < late.err)" 0 "$name -x a.txt --help writes to standard error"
  setsid "$bin" a.txt --version --help <&- > late.out 2>&1
  check "$?" 0 "$name a.txt --version --help exit code"
  cmp -s late.out version.out || { echo "FAIL: $name a.txt --version --help is not the version"; fail=1; }
  # After "--" it is an operand: no help.
  setsid timeout 20 "$bin" -- --help <&- > late.out 2>&1
  grep -q "^Usage: $name" late.out && { echo "FAIL: $name -- --help shows the help"; fail=1; }
  # An unknown option: one line naming it, exit 2, nothing on standard output.
  setsid "$bin" --no-such-option <&- > bad.out 2> bad.err
  check "$?" 2 "$name unknown option exit code"
  check "$(cat bad.err)" "$name: unknown option '--no-such-option'; see '$name --help'" "$name unknown option message"
  check "$(wc -c < bad.out)" 0 "$name unknown option writes to standard output"
  # --help to a full device fails.
  setsid "$bin" --help <&- > /dev/full 2> full.err
  check "$?" 1 "$name --help > /dev/full exit code"
  check "$(cat full.err)" "$name: standard output: No space left on device" "$name --help > /dev/full message"

  # The dialogue with standard output on /dev/full, then closed.
  printf '%s' "${keys[$name]}" | timeout 20 "$bin" > /dev/full 2> full.err
  code=$?
  check "$code" 1 "$name > /dev/full exit code"
  [ "$code" -ne 124 ] || { echo "FAIL: $name > /dev/full hangs"; fail=1; }
  check "$(wc -l < full.err)" 1 "$name > /dev/full: lines on standard error"
  grep -q "^$name: standard output: No space left on device$" full.err ||
    { echo "FAIL: $name > /dev/full says: $(cat full.err)"; fail=1; }
  printf '%s' "${keys[$name]}" | timeout 20 "$bin" >&- 2> closed.err
  code=$?
  check "$code" 1 "$name with standard output closed: exit code"
  grep -q "^$name: standard output: Bad file descriptor$" closed.err ||
    { echo "FAIL: $name with standard output closed says: $(cat closed.err)"; fail=1; }
done

# The end of the input is exit 6 in every dialogue, wherever it comes: at
# the first key, and part way through, at a name, a key or an answer.
declare -A part_way=(
  [scrivo2]='c'
  [scrivo3]=$'\r'
  [tobasic]=''
  [paydex]='df'
  [fileflag]=$'a.txt\r'
  [filewright]=$'a.txt\r'
  [rundeck]=$'/bin/true\n'
)
for bin in "$@"; do
  name=$(basename "$bin")
  [ "$name" = credits ] && continue
  for keys in '' "${part_way[$name]}"; do
    printf '%s' "$keys" | timeout 20 "$bin" > /dev/null 2> end.err
    check "$?" 6 "$name, input ended after $(printf '%q' "$keys"): exit code"
  done
done

# The forms a user types, where the programs take arguments of their own.
rm -f a.BAS
for bin in "$@"; do
  name=$(basename "$bin")
  case $name in
    scrivo2 | scrivo3) args=(-l c a.txt --help) ;;
    fileflag) args=(--info a.txt --version) ;;
    tobasic) args=(a.txt --help) ;;
    *) continue ;;
  esac
  setsid "$bin" "${args[@]}" <&- > typed.out 2>&1
  check "$?" 0 "$name ${args[*]} exit code"
  grep -Eq "^(Usage: $name|$name .*KESTRYN suite)" typed.out || { echo "FAIL: $name ${args[*]}: $(head -1 typed.out)"; fail=1; }
done
[ -e a.BAS ] && { echo "FAIL: tobasic a.txt --help converted the file"; fail=1; }
exit $fail
