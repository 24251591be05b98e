#!/usr/bin/env bash
# Lints the manual pages: every program has one, with the sections a reader
# looks for, the suite's version in its title line, and not one warning from
# groff (through man) or from mandoc.
# Usage: check_pages.sh VERSION [PAGE...]
# Without pages: the page of every program in the file programs, and no page
# here for a program that is not in it.
set -u
version=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
fail=0
if (($# == 0)); then
  mapfile -t programs < "$here/../programs"
  for prog in "${programs[@]}"; do set -- "$@" "$here/$prog.1"; done
  for page in "$here"/*.1; do
    name=$(basename "$page" .1)
    [[ " ${programs[*]} " == *" $name "* ]] ||
      { echo "FAIL: $page is for $name, which is not in the file programs"; fail=1; }
  done
fi
command -v mandoc > /dev/null || { echo "skipped: mandoc is not installed"; exit 77; }
command -v man > /dev/null || { echo "skipped: man is not installed"; exit 77; }

sections=(NAME SYNOPSIS DESCRIPTION KEYS "EXIT STATUS" ENVIRONMENT FILES NOTES EXAMPLES "SEE ALSO")
for page in "$@"; do
  name=$(basename "$page" .1)
  if [ ! -f "$page" ]; then
    echo "FAIL: $name has no manual page ($page)"; fail=1; continue
  fi
  title=$(grep -m1 '^\.TH ' "$page")
  upper=$(tr '[:lower:]' '[:upper:]' <<< "$name")
  case "$title" in
    ".TH $upper 1 "*"\"kestryn-suite $version\""*) ;;
    *) echo "FAIL: $page: title line \"$title\" does not name $upper 1 and kestryn-suite $version"; fail=1 ;;
  esac
  # The sections in their order.
  got=$(grep '^\.SH ' "$page" | sed 's/^\.SH //; s/"//g')
  want=$(printf '%s\n' "${sections[@]}")
  if [ "$got" != "$want" ]; then
    echo "FAIL: $page: sections are"; echo "$got" | sed 's/^/  /'; fail=1
  fi
  # Every program can end with 0, with 1 (standard output not written) and
  # with 2 (an argument it does not take): its page names all three.
  codes=$(sed -n '/^\.SH "\{0,1\}EXIT STATUS/,/^\.SH /p' "$page" | sed -n 's/^\.B \([0-9][0-9]*\)$/\1/p' | tr '\n' ' ')
  for code in 0 1 2; do
    case " $codes" in
      *" $code "*) ;;
      *) echo "FAIL: $page: EXIT STATUS does not name $code"; fail=1 ;;
    esac
  done
  lint=$(mandoc -T lint "$page" 2>&1)
  if [ -n "$lint" ]; then echo "FAIL: mandoc on $page:"; echo "$lint"; fail=1; fi
  groff=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>&1 > /dev/null)
  if [ -n "$groff" ]; then echo "FAIL: man on $page:"; echo "$groff"; fail=1; fi
done
exit $fail
