#!/usr/bin/env bash
# Sources the bash completion and completes command lines as bash does
# (COMP_WORDS, COMP_CWORD and the function registered for the command), in a
# folder of a few files.
# The languages and fileflag's actions come from the programs, found on
# PATH, or in BIN_DIR first when it is given.
# Usage: completion_test.sh COMPLETION_FILE PROGRAMS_FILE [BIN_DIR]
set -u
completion=$1
mapfile -t programs < "$2"
[ -n "${3:-}" ] && PATH=$3:$PATH

# shellcheck source=/dev/null
. "$completion" || { echo "FAIL: $completion cannot be sourced"; exit 1; }

fail=0
for prog in "${programs[@]}"; do
  complete -p "$prog" > /dev/null 2>&1 || { echo "FAIL: no completion for $prog"; fail=1; }
done

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
mkdir c inner
touch input.txt notes.txt ./-dash.txt

# expect WANT WORD...: completing the last WORD of the command line gives
# the replies WANT (sorted, joined by "|"; empty for none).
expect() {
  local want=$1
  shift
  local -a COMP_WORDS=("$@") COMPREPLY=()
  local COMP_CWORD=$(($# - 1)) COMP_LINE="$*"
  local COMP_POINT=${#COMP_LINE}
  local registered func got
  registered=$(complete -p "$1" 2> /dev/null)
  func=$(sed -n 's/.* -F \([^ ]*\) .*/\1/p' <<< "$registered")
  if [ -z "$func" ]; then
    echo "FAIL: $1 has no completion function"; fail=1; return
  fi
  "$func" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  got=$( ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd '|')
  if [ "$got" != "$want" ]; then
    echo "FAIL: completing \"$*\": got \"$got\", want \"$want\""
    fail=1
  fi
}

# The languages.
expect 'b|batch|c|d|g|gw-basic|l|lisp|m|modula-2|p|pascal|quickbasic' scrivo2 -l ''
expect 'pascal' scrivo2 -l pa
expect 'gw-basic' scrivo2 --language gw
expect 'quickbasic' scrivo2 --language = q
expect '--language=quickbasic' scrivo2 --language=q
expect 'c' scrivo2 -l c
expect 'GW\ Basic' scrivo3 -l G
expect 'QuickBasic' scrivo3 -l QUICK
expect 'DOS\ batch\ file' scrivo2 -l dos
expect 'GW Basic' scrivo3 -l '"GW'
expect 'DOS batch file' scrivo3 --language "'dos b"
expect '--language=GW\ Basic' scrivo3 '--language=gw\ b'
expect '' scrivo2 -l x
# Options and files of the converters.
expect '--help|--language|--version|-l' scrivo2 -
expect '--version' scrivo3 --v
expect 'inner|input.txt' scrivo2 -l c in
expect 'notes.txt' scrivo2 -l c input.txt n
expect '-dash.txt' tobasic -- -
expect '--help|--version' tobasic --
expect '-dash.txt|c|inner|input.txt|notes.txt' tobasic ''
# fileflag: an action, then files.
expect '--archive|--help|--hidden|--info|--normal|--read-only|--system|--version|--zero-date' fileflag ''
expect '--read-only' fileflag --r
expect '--zero-date' fileflag --z
expect 'inner|input.txt' fileflag --info in
expect '-dash.txt|c|inner|input.txt|notes.txt' fileflag --hidden ''
expect '-dash.txt' fileflag --normal -- -
# The dialogue programs take the standard options only.
expect '--help|--version' paydex ''
expect '--help|--version' credits --
expect '--help' rundeck --h
expect '' filewright input
exit $fail
