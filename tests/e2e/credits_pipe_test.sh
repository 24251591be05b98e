#!/usr/bin/env bash
# credits into a file and into a pipe: 21 rows of 70 columns with CR LF,
# exit code 0, and not one escape byte (the clear goes only to a terminal),
# whatever TERM says.
set -u
. "$(dirname "$0")/e2e_lib.sh"
bin=$1
make_scratch
out=$tmp/out
for term in xterm-256color dumb; do
  TERM=$term timeout 10 "$bin" < /dev/null > "$out"
  code=$?
  [ "$code" = 0 ] || { echo "FAIL: TERM=$term, into a file: exit code $code"; fail=1; }
  escapes=$(LC_ALL=C tr -cd '\033' < "$out" | wc -c)
  [ "$escapes" = 0 ] || { echo "FAIL: TERM=$term, into a file: $escapes escape bytes"; fail=1; }
  rows=$(LC_ALL=C awk 'length($0) != 71 || substr($0, 71) != "\r" { bad = 1 } END { print NR, bad + 0 }' "$out")
  [ "$rows" = "21 0" ] || { echo "FAIL: TERM=$term, into a file: rows and widths ($rows)"; fail=1; }
  piped=$(TERM=$term timeout 10 "$bin" < /dev/null | od -An -c)
  check "$piped" "$(od -An -c < "$out")" "TERM=$term: the same bytes into a pipe"
done
[ $fail -eq 0 ] && echo "credits pipe: all passed"
exit $fail
