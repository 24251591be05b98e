#!/usr/bin/env bash
# fileflag ACTION FILE... on real files, read back with getfattr and stat;
# FIFOs and device nodes are refused and stay as they are.
set -u
. "$(dirname "$0")/need_tools.sh" setfattr getfattr
. "$(dirname "$0")/e2e_lib.sh"
bin=$1
make_scratch
cd "$tmp"

printf 'x' > probe
if ! setfattr -n user.test -v 1 probe 2>/dev/null; then
  echo "skipped: the file system of $tmp keeps no user extended attributes"
  exit 77
fi

printf 'hello' > a.txt
printf 'world' > b.txt
stored() { getfattr --only-values -n user.DOSATTRIB "$1" 2>/dev/null; }
for case in --hidden:0x2:-rw --system:0x7:-r- --archive:0x20:-rw --read-only:0x1:-r- --normal:0x0:-rw; do
  IFS=: read -r action word mode <<< "$case"
  "$bin" "$action" a.txt b.txt > out.txt 2> err.txt
  check "$?" 0 "$action exit code"
  check "$(cat out.txt err.txt)" "" "$action is silent"
  for f in a.txt b.txt; do
    check "$(stored $f)" "$word" "$action $f: user.DOSATTRIB"
    check "$(stat -c %A $f | cut -c1-3)" "$mode" "$action $f: mode"
  done
done

# A file server's binary value (version 4: flags, the word, then a creation
# time) keeps its version and its other bytes: only the word changes.
stored_hex() { getfattr -n user.DOSATTRIB -e hex "$1" 2>/dev/null | sed -n 's/^user.DOSATTRIB=//p'; }
printf 'x' > blob.txt
setfattr -n user.DOSATTRIB -v 0x00000400040000000100000020000000a1a2a3a4a5a6a7a8 blob.txt
"$bin" --hidden blob.txt
check "$?" 0 "--hidden on a binary value: exit code"
check "$(stored_hex blob.txt)" 0x00000400040000000100000002000000a1a2a3a4a5a6a7a8 "--hidden on a binary value"
"$bin" --read-only blob.txt
check "$(stored_hex blob.txt)" 0x00000400040000000100000001000000a1a2a3a4a5a6a7a8 "--read-only on a binary value"
check "$(stat -c %A blob.txt | cut -c1-3)" "-r-" "--read-only on a binary value: mode"

"$bin" --zero-date a.txt
check "$?" 0 "--zero-date exit code"
check "$(stat -c %y a.txt | cut -c1-19)" "1980-01-01 00:00:00" "--zero-date date"
"$bin" --info a.txt > info.txt
check "$?" 0 "--info exit code"
check "$(cat info.txt)" "$(printf 'Year of the file ->      1980\nThe file'"'"'s size is ->     5\nThe attribute number of file ->0000\nThis file is a normal file.')" "--info lines"

# One line per file that fails, the others done, exit 1.
"$bin" --hidden a.txt missing b.txt 2> err.txt
check "$?" 1 "a missing file's exit code"
check "$(cat err.txt)" "fileflag: missing: No such file or directory" "a missing file's line"
check "$(stored b.txt)" "0x2" "the file after a missing one"

# Not regular files: refused as what they are, untouched.
mkfifo fifo
nodes=(fifo)
if [ "$(id -u)" -eq 0 ] && mknod null c 1 3 2>/dev/null; then
  chmod 666 null
  nodes+=(null)
fi
for node in "${nodes[@]}"; do
  before=$(stat -c '%A %Y' "$node")
  for action in --read-only --system --zero-date; do
    timeout 10 "$bin" "$action" "$node" 2> err.txt
    check "$?" 1 "$action $node exit code"
    check "$(cat err.txt)" "fileflag: $node: not a regular file" "$action $node message"
  done
  check "$(stat -c '%A %Y' "$node")" "$before" "$node unchanged"
  check "$(stored "$node")" "" "$node has no DOS attributes"
done
exit $fail
