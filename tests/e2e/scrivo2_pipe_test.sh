#!/usr/bin/env bash
# scrivo2 with standard input from a pipe: the transcript on standard output
# is the exact screen text, with CR LF and LF scripts alike.
set -u
. "$(dirname "$0")/e2e_lib.sh"
bin=$1
golden=$2
make_scratch
cd "$tmp"

printf 'Dear Sir\r\nYours\r\n' > letter.txt
printf 'cletter.txt\r\nletter.c\r\n' | timeout 10 "$bin" > crlf.out
check "$?" 0 "CR LF script exit code"
cmp -s crlf.out "$golden/scrivo2_c.txt" || { echo "FAIL: transcript differs from the golden one"; fail=1; }
printf '#include "stdio.h"\r\nint main()\r\n{\r\nprintf("Dear Sir\\n");\r\nprintf("Yours\\n");\r\n\r\nreturn 0;\r\n}\r\n' > want.c
cmp -s letter.c want.c || { echo "FAIL: generated C differs"; fail=1; }

rm letter.c
printf 'cletter.txt\nletter.c\n' | timeout 10 "$bin" > lf.out
cmp -s lf.out crlf.out || { echo "FAIL: LF script gives another transcript"; fail=1; }
cmp -s letter.c want.c || { echo "FAIL: LF script gives another file"; fail=1; }

# Input that ends at a prompt ends the program (code 6), never hangs.
for script in 'c' 'cletter.txt\r\n' 'cletter.txt\r\nout.c'; do
  printf "$script" | timeout 10 "$bin" > /dev/null
  check "$?" 6 "end of input after '$script'"
done
# No key at all is no answer: the end of input, not a phantom Ctrl-Z.
timeout 10 "$bin" < /dev/null > /dev/null
check "$?" 6 "empty input: the end of the input"

# A write that fails is reported, and fails.
printf 'cletter.txt\r\n/dev/full\r\n' | timeout 10 "$bin" > full.out
check "$?" 1 "/dev/full exit code"
grep -q 'Could not write /dev/full: No space left on device' full.out || { echo "FAIL: no /dev/full message"; fail=1; }

# The input file is refused as the output, and survives.
cp letter.txt keep.txt
printf 'bletter.txt\r\n./letter.txt\r\nout.bas\r\n' | timeout 10 "$bin" > same.out
cmp -s letter.txt keep.txt || { echo "FAIL: the input file was changed"; fail=1; }
[ "$(cat out.bas)" = "$(printf 'PRINT"Dear Sir"\r\nPRINT"Yours"\r')" ] || { echo "FAIL: out.bas"; fail=1; }

[ $fail -eq 0 ] && echo "scrivo2 pipe: all passed"
exit $fail
