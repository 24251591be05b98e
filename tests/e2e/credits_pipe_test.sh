#!/usr/bin/env bash
# credits: the clear, then 21 rows of 70 columns with CR LF, and exit code 0.
set -u
. "$(dirname "$0")/e2e_lib.sh"
bin=$1
make_scratch
out=$tmp/out
timeout 10 "$bin" < /dev/null > "$out"
code=$?
[ "$code" = 0 ] || { echo "FAIL: exit code $code"; fail=1; }
[ "$(head -c 7 "$out")" = $'\033[H\033[2J' ] || { echo "FAIL: no clear first"; fail=1; }
rows=$(tail -c +8 "$out" | LC_ALL=C awk 'length($0) != 71 || substr($0, 71) != "\r" { bad = 1 } END { print NR, bad + 0 }')
[ "$rows" = "21 0" ] || { echo "FAIL: rows and widths ($rows)"; fail=1; }
[ $fail -eq 0 ] && echo "credits pipe: all passed"
exit $fail
