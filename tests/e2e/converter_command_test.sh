#!/usr/bin/env bash
# The converters' command lines against their dialogues, on real files: the
# same bytes for every language, standard input to standard output, errors
# on standard error with their exit codes; a file-size limit and FIFOs
# named at the prompts.
# Arguments: scrivo2 scrivo3 tobasic.
set -u
. "$(dirname "$0")/e2e_lib.sh"
scrivo2=$1
scrivo3=$2
tobasic=$3
make_scratch
cd "$tmp"

# A Linux text file: LF line ends, a quote, the last line without a line end.
printf 'Dear "Sir",\nsay 100%%\r\n\nlast' > letter.txt

# Every language, by letter and by name, from both converters: the bytes of
# the dialogue, and nothing on standard output but those.
for pair in m:modula-2 p:pascal l:lisp c:c b:quickbasic g:gw-basic d:batch; do
  letter=${pair%%:*}
  name=${pair#*:}
  printf '%sletter.txt\rdialogue.src\r' "$letter" | timeout 10 "$scrivo2" > /dev/null
  check "$?" 0 "scrivo2 dialogue, $name"
  for bin in "$scrivo2" "$scrivo3"; do
    prog=$(basename "$bin")
    for given in "$letter" "$name"; do
      rm -f out.src
      timeout 10 "$bin" -l "$given" letter.txt out.src > stdout.txt 2> stderr.txt
      check "$?" 0 "$prog -l $given exit code"
      cmp -s out.src dialogue.src || { echo "FAIL: $prog -l $given differs from the dialogue"; fail=1; }
      check "$(cat stdout.txt stderr.txt | wc -c)" 0 "$prog -l $given writes nothing else"
      timeout 10 "$bin" --language="$given" < letter.txt > piped.src 2> stderr.txt
      check "$?" 0 "$prog --language=$given from standard input"
      cmp -s piped.src dialogue.src || { echo "FAIL: $prog --language=$given stdin to stdout differs"; fail=1; }
      timeout 10 "$bin" -l "$given" - - < letter.txt | cmp -s - dialogue.src ||
        { echo "FAIL: $prog -l $given - - differs"; fail=1; }
    done
  done
done

# Errors: one line on standard error, nothing on standard output.
cp letter.txt keep.txt
error_case() {  # want-code want-message args...
  local code=$1 message=$2
  shift 2
  "$scrivo2" "$@" > stdout.txt 2> stderr.txt < /dev/null
  check "$?" "$code" "scrivo2 $* exit code"
  check "$(cat stderr.txt)" "$message" "scrivo2 $* message"
  check "$(wc -c < stdout.txt)" 0 "scrivo2 $* standard output"
}
error_case 1 "scrivo2: nosuch.txt: No such file or directory" -l c nosuch.txt out.c
error_case 1 "scrivo2: keep.txt: is the input file keep.txt" -l c keep.txt keep.txt
error_case 1 "scrivo2: ./keep.txt: is the input file keep.txt" -l c keep.txt ./keep.txt
error_case 1 "scrivo2: /dev/full: No space left on device" -l c keep.txt /dev/full
error_case 2 "scrivo2: unknown language 'x'; see 'scrivo2 --help'" -l x keep.txt
error_case 2 "scrivo2: a language is needed (-l LANGUAGE); see 'scrivo2 --help'" keep.txt
cmp -s keep.txt letter.txt || { echo "FAIL: the input was touched"; fail=1; }
# Standard output appended to the input would feed itself.
"$scrivo2" -l c keep.txt >> keep.txt 2> stderr.txt
check "$?" 1 "standard output onto the input"
check "$(cat stderr.txt)" "scrivo2: standard output: is the input file keep.txt" "standard output onto the input"
cmp -s keep.txt letter.txt || { echo "FAIL: the input was appended to"; fail=1; }
"$scrivo2" -l c keep.txt > /dev/full 2> stderr.txt
check "$?" 1 "-l to /dev/full"
check "$(cat stderr.txt)" "scrivo2: standard output: No space left on device" "-l to /dev/full"
# A closed standard output matters only where it is written.
"$scrivo2" -l c keep.txt named.c >&- 2> stderr.txt
check "$?" 0 "-l to a named file with standard output closed"
"$scrivo2" -l c keep.txt >&- 2> stderr.txt
check "$?" 1 "-l to a closed standard output"
check "$(cat stderr.txt)" "scrivo2: standard output: Bad file descriptor" "-l to a closed standard output"
"$tobasic" - < keep.txt >&- 2> stderr.txt
check "$?" 1 "tobasic - to a closed standard output"
check "$(cat stderr.txt)" "tobasic: -: error 52: Bad file number" "tobasic - to a closed standard output"
# The GW-BASIC limit.
for i in $(seq 6600); do echo L; done > many.txt
"$scrivo2" -l g many.txt many.bas 2> stderr.txt
check "$?" 1 "GW-BASIC limit exit code"
check "$(cat stderr.txt)" "scrivo2: many.bas: GW-BASIC line numbers end at 65529; the lines after 65520 were not converted" \
  "GW-BASIC limit message"

# A file-size limit: reported as a failed write, not a kill.
head -c 400000 /dev/zero | tr '\0' 'x' | fold -w 70 > big.txt
(ulimit -f 50; printf 'cbig.txt\rbig.c\r' | timeout 10 "$scrivo2" > dialogue.out 2>&1; echo $? > code)
check "$(cat code)" 1 "scrivo2 dialogue under ulimit -f"
grep -q 'Could not write big.c: File too large' dialogue.out || { echo "FAIL: no message under ulimit -f"; fail=1; }
(ulimit -f 50; timeout 10 "$scrivo2" -l c big.txt big2.c 2> stderr.txt; echo $? > code)
check "$(cat code)" 1 "scrivo2 -l under ulimit -f"
check "$(cat stderr.txt)" "scrivo2: big2.c: File too large" "scrivo2 -l under ulimit -f"

# FIFOs named at in> and out> are refused at once, with or without a
# program at the other end, and the dialogue goes on.
mkfifo fifo
for bin in "$scrivo2" "$scrivo3"; do
  prog=$(basename "$bin")
  key=c
  [ "$prog" = scrivo3 ] && key=C
  rm -f out.c
  printf '%sfifo\rletter.txt\rfifo\rout.c\r' "$key" | timeout 10 "$bin" > fifo.out 2>&1
  check "$?" 0 "$prog with FIFOs at the prompts"
  [ -s out.c ] || { echo "FAIL: $prog did not go on past the FIFOs"; fail=1; }
  sleep 30 > fifo &   # a reader-to-be holds the FIFO open for writing
  holder=$!
  printf '%sfifo\rletter.txt\rout.c\r' "$key" | timeout 10 "$bin" > /dev/null 2>&1
  check "$?" 0 "$prog with a writer at the FIFO"
  kill $holder 2>/dev/null
  wait $holder 2>/dev/null
done

# tobasic: FILE... silently, - from standard input to standard output.
printf 'LETTER.TXT\r' > answer
cp letter.txt LETTER.TXT
timeout 10 "$tobasic" < answer > /dev/null
cp LETTER.BAS dialogue.bas
rm LETTER.BAS
cp letter.txt other
timeout 10 "$tobasic" LETTER.TXT other > stdout.txt 2> stderr.txt
check "$?" 0 "tobasic FILE..."
check "$(cat stdout.txt stderr.txt | wc -c)" 0 "tobasic FILE... is silent"
cmp -s LETTER.BAS dialogue.bas || { echo "FAIL: tobasic FILE differs from the dialogue"; fail=1; }
cmp -s other.BAS dialogue.bas || { echo "FAIL: tobasic other differs"; fail=1; }
timeout 10 "$tobasic" - < letter.txt | cmp -s - dialogue.bas || { echo "FAIL: tobasic - differs"; fail=1; }
timeout 10 "$tobasic" other missing.txt LETTER.TXT 2> stderr.txt
check "$?" 1 "tobasic with a missing file"
check "$(cat stderr.txt)" "tobasic: missing.txt: error 53: File not found" "tobasic missing file message"
exit $fail
