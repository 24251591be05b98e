#!/usr/bin/env bash
# fileflag with standard input from a pipe: the transcript, and what the
# other tools on the system see of the files afterwards (permissions, the
# user.DOSATTRIB text, the date). As root it runs once more as an ordinary
# user, for whom a read-only file really cannot be written.
set -u
. "$(dirname "$0")/e2e_lib.sh"
bin=$1
make_scratch
chmod 755 "$tmp"
. "$(dirname "$0")/need_tools.sh" getfattr
attr_of() { getfattr --only-values -n user.DOSATTRIB "$1" 2>/dev/null; }

run_case() {  # $1: runner prefix (empty or setpriv ...), $2: directory
  local as=$1 dir=$2
  printf 'hello\n' > "$dir/memo.txt"
  printf 'x\n' > "$dir/old.txt"
  chmod 644 "$dir/memo.txt" "$dir/old.txt"
  [ -n "$as" ] && chown 65534:65534 "$dir" "$dir/memo.txt" "$dir/old.txt"
  # A missing name first, then read-only, another file's date, then
  # normal again on the read-only file; Enter and 'N' go on.
  (cd "$dir" && printf 'ghost\rmemo.txt\rr\rold.txt\rdNmemo.txt\rnn' | timeout 60 $as "$bin" > out.txt)
  check "$?" 0 "exit code $as"
  check "$(stat -c %a "$dir/memo.txt")" 644 "mode after n $as"
  check "$(attr_of "$dir/memo.txt")" 0x0 "DOSATTRIB after n $as"
  check "$(date -r "$dir/old.txt" '+%Y-%m-%d %H:%M:%S')" "1980-01-01 00:00:00" "date after d $as"
  grep -q 'Enter name of file ---> ghost' "$dir/out.txt" || { echo "FAIL: transcript $as"; fail=1; }
  [ "$(grep -c 'Enter your selection -->' "$dir/out.txt")" = 3 ] || { echo "FAIL: three passes $as"; fail=1; }

  (cd "$dir" && printf 'memo.txt r n' | timeout 60 $as "$bin" > /dev/null)
  check "$(stat -c %a "$dir/memo.txt")" 444 "mode after r $as"
  check "$(attr_of "$dir/memo.txt")" 0x1 "DOSATTRIB after r $as"
  if [ -n "$as" ]; then
    $as sh -c "echo more >> '$dir/memo.txt'" 2>/dev/null && { echo "FAIL: read-only file written"; fail=1; }
  fi
}

run_case "" "$tmp"
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
  mkdir "$tmp/nobody"
  run_case "setpriv --reuid=65534 --regid=65534 --clear-groups" "$tmp/nobody"
fi

# Input that ends early ends the program with code 6.
for script in '' 'memo.txt\r' 'memo.txt\rx'; do
  (cd "$tmp" && printf "$script" | timeout 60 "$bin" > /dev/null)
  check "$?" 6 "end of input after '$script'"
done

[ $fail -eq 0 ] && echo "fileflag pipe: all passed"
exit $fail
