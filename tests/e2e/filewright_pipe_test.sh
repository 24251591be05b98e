#!/usr/bin/env bash
# filewright with standard input from a pipe, on real files: a script gets
# what a person typing the same keys gets.
set -u
. "$(dirname "$0")/need_tools.sh" setfattr getfattr
. "$(dirname "$0")/e2e_lib.sh"
bin=$1
make_scratch
cd "$tmp"

# Esc leaves the menu; the key after it answers "Is there another file ?",
# not the next menu: a read-only hidden file stays as it is.
printf 'x\n' > victim
chmod 444 victim
setfattr -n user.DOSATTRIB -v '"0x3"' victim
printf 'victim\r\033nyvictim\r' | timeout 60 "$bin" > out.txt 2>&1
check "$?" 0 "exit code after Esc and n"
check "$(stat -c %a victim)" 444 "mode of the file left alone"
check "$(getfattr --only-values -n user.DOSATTRIB victim 2>/dev/null)" 0x3 "DOSATTRIB of the file left alone"

[ $fail -eq 0 ] && echo "filewright pipe: all passed"
exit $fail
