#!/usr/bin/env bash
# tobasic with standard input from a pipe.
set -u
. "$(dirname "$0")/e2e_lib.sh"
bin=$1
make_scratch
cd "$tmp"

printf 'Dear Sir\r\nsay "hi"\r\n' > LETTER.TXT
printf 'LETTER.TXT\r\n' | timeout 10 "$bin" > out.txt
check "$?" 0 "conversion exit code"
cmp -s LETTER.BAS <(printf 'CLS\r\nPRINT"Dear Sir"\r\nPRINT"say "CHR$(34)"hi"CHR$(34)""\r\n') ||
  { echo "FAIL: LETTER.BAS"; fail=1; }
# Into a file no clear goes out, whatever TERM says: the text alone.
want=$(printf '(C) 1988 Edwin K. Vorley\r\nENTER FILE TO BE CHANGED TO BASIC(TYPE EXTENSION)\r\nLETTER.TXT\r\n'; cat LETTER.BAS
  printf 'BASIC program written to LETTER.BAS\r\n')
check "$(cat out.txt)" "$want" "the screen shows the answer and every line"
for term in xterm-256color dumb; do
  printf 'LETTER.TXT\r\n' | TERM=$term timeout 10 "$bin" > out.txt
  check "$(LC_ALL=C tr -cd '\033' < out.txt | wc -c)" 0 "TERM=$term, into a file: escape bytes"
done

# Errors: a report, a key, a non-zero exit; end of input at the key ends it.
printf 'x\r\n' > PROG.bas
for case in 'missing.txt:53' 'nodir/x.txt:76' 'PROG.bas:55' 'LETTER.:05' ':64'; do
  name=${case%:*}
  printf '%s\r\n' "$name" | timeout 10 "$bin" > out.txt
  check "$?" 1 "exit code for '$name'"
  grep -q "Error ${case#*:} occurred" out.txt || { echo "FAIL: no error ${case#*:} for '$name'"; fail=1; }
  check "$(tail -c 33 out.txt)" "$(printf 'Hit any key to return to system\r')" "report ending for '$name'"
done
check "$(cat PROG.bas)" $'x\r' "the input of error 55 is untouched"

# A directory that can be searched but not listed exists all the same: a
# missing file in it is error 53. (As an ordinary user, for root reads it.)
chmod 755 "$tmp"
mkdir locked && chmod 311 locked
as_user=()
[ "$(id -u)" = 0 ] && command -v setpriv > /dev/null && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
printf 'locked/missing.txt\r\n' | timeout 10 "${as_user[@]}" "$bin" > out.txt
grep -q "Error 53 occurred" out.txt || { echo "FAIL: no error 53 for a missing file in an unlisted directory"; fail=1; }

: > empty.txt
printf 'empty.txt\n' | timeout 10 "$bin" > out.txt
check "$?" 1 "empty file exit code"
grep -q $'^CLS\r$' out.txt && grep -q 'Error 62 occurred' out.txt || { echo "FAIL: CLS then error 62"; fail=1; }

# A file-size limit shows as a full disk: error 61, not a kill.
head -c 200000 /dev/zero | tr '\0' 'x' > big.txt
# (Standard output goes through a pipe, out of the limit's reach.)
(ulimit -f 8; printf 'big.txt\n' | timeout 10 "$bin"; echo "exit=$?") | cat > out.txt
check "$(tail -n 1 out.txt)" "exit=1" "full disk exit code"
grep -q 'Error 61 occurred' out.txt || { echo "FAIL: no error 61"; fail=1; }

[ $fail -eq 0 ] && echo "tobasic pipe: all passed"
exit $fail
