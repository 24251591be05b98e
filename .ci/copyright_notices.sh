#!/usr/bin/env bash
# Every notice the programs print is in debian/copyright: each text in the
# programs that carries a copyright sign or names a maker (stripped of the
# frame characters around it, blanks run together) must stand there too,
# quoted in its Comment or as a Copyright line.
#
# usage: .ci/copyright_notices.sh BIN_DIR   (statically linked programs)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$1
normal() { tr -s ' \n' '  ' | sed 's/^ //; s/ $//'; }
# The copyright file as one line, its continuation lines joined.
copyright=$(sed 's/^ //; s/^\.$//' "$root/debian/copyright" | normal)
fail=0
checked=0
mapfile -t programs < "$root/programs"
for prog in "${programs[@]}"; do
  while IFS= read -r text; do
    notice=$(printf '%s' "$text" | sed 's/^[*| ]*//; s/[*| ]*$//' | normal)
    [ -n "$notice" ] || continue
    checked=$((checked + 1))
    case "$copyright" in
      *"$notice"*) ;;
      *) echo "FAIL: $prog prints \"$notice\", which debian/copyright does not name"; fail=1 ;;
    esac
  done < <(strings -n 6 "$bin/$prog" | grep -E '\([Cc]\)|Copyright|Vorley|Ostler|KESTRYN (Computer|,)' | sort -u)
done
if ((checked == 0)); then
  echo "FAIL: no notice found in the programs of $bin"
  exit 1
fi
((fail == 0)) && echo "copyright notices: the $checked texts the programs print are in debian/copyright"
exit $fail
