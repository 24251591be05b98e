#!/usr/bin/env bash
# The languages and fileflag's actions as the programs list them (the hidden
# --list-languages and --list-actions the completion reads) are the ones the
# help and the manual pages name, every one of them.
# Usage: tables_agree_test.sh BIN_DIR SOURCE_DIR
set -u
bin=$1
src=$2
fail=0

# A manual page's source as text: escaped hyphens as hyphens.
page() { sed 's/\\-/-/g' "$src/man/$1.1"; }

languages=$("$bin/scrivo2" --list-languages) || { echo "FAIL: scrivo2 --list-languages"; exit 1; }
[ "$(wc -l <<< "$languages")" -ge 7 ] || { echo "FAIL: the languages listed: $languages"; fail=1; }
[ "$("$bin/scrivo3" --list-languages)" = "$languages" ] || { echo "FAIL: scrivo3 lists other languages"; fail=1; }
while IFS=$'\t' read -r key name label; do
  for prog in scrivo2 scrivo3; do
    form=$key
    [ "$name" = "$key" ] || form="$key or $name"
    "$bin/$prog" --help | grep -qF -- "$form" || { echo "FAIL: $prog --help does not name '$form'"; fail=1; }
    page "$prog" | grep -qiF -- "$name" || { echo "FAIL: $prog.1 does not name '$name'"; fail=1; }
  done
  page scrivo3 | grep -qF -- "$label" || { echo "FAIL: scrivo3.1 does not name the item '$label'"; fail=1; }
done <<< "$languages"

actions=$("$bin/fileflag" --list-actions) || { echo "FAIL: fileflag --list-actions"; exit 1; }
[ "$(wc -l <<< "$actions")" -ge 7 ] || { echo "FAIL: the actions listed: $actions"; fail=1; }
help_actions=$("$bin/fileflag" --help | sed -n 's/^  \(--[a-z-]*\) .*/\1/p')
[ "$help_actions" = "$actions" ] || { echo "FAIL: fileflag --help lists '$help_actions', not '$actions'"; fail=1; }
page_actions=$(page fileflag | sed -n 's/^\.B \(--[a-z-]*\)$/\1/p' | grep -vx -- '--help\|--version\|--' | awk '!seen[$0]++')
[ "$page_actions" = "$actions" ] || { echo "FAIL: fileflag.1 lists '$page_actions', not '$actions'"; fail=1; }
name_line=$(page fileflag | sed -n '/^\.SH NAME/,/^\.SH SYNOPSIS/p')
while read -r action; do
  word=${action#--}
  word=${word#zero-}  # "reset their date"
  grep -qiF -- "$word" <<< "$name_line" || { echo "FAIL: fileflag.1's NAME line leaves out $word"; fail=1; }
done <<< "$actions"

((fail == 0)) && echo "tables_agree: passed"
exit $fail
