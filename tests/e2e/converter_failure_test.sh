#!/usr/bin/env bash
# A conversion that fails (a file-size limit, a full disk, Ctrl-C, an ending
# signal) leaves the file it would have replaced exactly as it was, and no
# temporary file beside it; one that stops writing stops reading too.
# Arguments: scrivo2 tobasic.
set -u
. "$(dirname "$0")/e2e_lib.sh"
scrivo2=$1
tobasic=$2
make_scratch
cd "$tmp"

# Nothing in the folder but the names given (sorted), hidden files too.
only() {  # what, names...
  local what=$1
  shift
  check "$(ls -A | sort | tr '\n' ' ')" "$(printf '%s\n' "$@" | sort | tr '\n' ' ')" "$what: files left"
}
reset_old() {
  printf 'old program\r\n' > old.c
  chmod 640 old.c
}
old_kept() {  # what
  check "$(cat old.c)" "$(printf 'old program\r')" "$1: the old file's text"
  check "$(stat -c %a old.c)" 640 "$1: the old file's mode"
}

head -c 400000 /dev/zero | tr '\0' 'x' | fold -w 70 > big.txt

# A file-size limit, on the command line and in the dialogue.
reset_old
(ulimit -f 50; timeout 20 "$scrivo2" -l c big.txt old.c 2> stderr.txt; echo $? > code)
check "$(cat code)" 1 "-l under ulimit -f"
check "$(cat stderr.txt)" "scrivo2: old.c: File too large" "-l under ulimit -f"
old_kept "-l under ulimit -f"
only "-l under ulimit -f" big.txt code old.c stderr.txt
(ulimit -f 50; printf 'cbig.txt\rold.c\r' | timeout 20 "$scrivo2" > dialogue.out 2>&1; echo $? > code)
check "$(cat code)" 1 "dialogue under ulimit -f"
grep -q 'Could not write old.c: File too large' dialogue.out || { echo "FAIL: no message under ulimit -f"; fail=1; }
old_kept "dialogue under ulimit -f"
rm -f dialogue.out

# Whatever the input, the first failed write ends the conversion: an input
# of no end under a size limit.
(ulimit -f 50; yes 'one more line' | timeout 20 "$scrivo2" -l c - old.c 2> stderr.txt; echo $? > code)
check "$(cat code)" 1 "endless input under ulimit -f"
old_kept "endless input under ulimit -f"

# tobasic: the limit, and an empty input, leave the old BAS file and no
# other.
printf 'old basic\r\n' > big.BAS
(ulimit -f 50; timeout 20 "$tobasic" big.txt 2> stderr.txt; echo $? > code)
check "$(cat code)" 1 "tobasic under ulimit -f"
check "$(cat stderr.txt)" "tobasic: big.txt: error 61: Disk full" "tobasic under ulimit -f"
check "$(cat big.BAS)" "$(printf 'old basic\r')" "tobasic under ulimit -f: the old file"
: > empty.txt
timeout 20 "$tobasic" empty.txt 2> stderr.txt
check "$?" 1 "tobasic on an empty file"
[ -e empty.BAS ] && { echo "FAIL: tobasic left an output for an empty input"; fail=1; }
rm -f code stderr.txt empty.txt
only "tobasic" big.BAS big.txt old.c

# A full disk: a small filesystem of its own, where the system lets this
# user make one (a user and mount namespace); skipped where it does not.
mkdir small
if unshare -rm true 2> /dev/null; then
  cp old.c small/old.c
  unshare -rm bash -c "mount -t tmpfs -o size=64k none small && cp old.c small/old.c && chmod 640 small/old.c &&
    timeout 20 '$scrivo2' -l c big.txt small/old.c 2> stderr.txt; echo \$? > code;
    cat small/old.c > kept.txt; ls -A small > left.txt"
  check "$(cat code)" 1 "a full disk"
  check "$(cat stderr.txt)" "scrivo2: small/old.c: No space left on device" "a full disk"
  check "$(cat kept.txt)" "$(printf 'old program\r')" "a full disk: the old file"
  check "$(cat left.txt)" "old.c" "a full disk: files left"
  rm -f code stderr.txt kept.txt left.txt small/old.c
else
  echo "note: no user namespace here; the full-disk case is skipped"
fi
rmdir small

# Ending signals and Ctrl-C while the conversion runs: the input is a FIFO
# that has given some lines and waits for more.
# SIGKILL too: the replacement has no name until it is put in place.
for sig in TERM INT HUP KILL; do
  reset_old
  rm -f in.fifo
  mkfifo in.fifo
  # A job of a script starts with SIGINT ignored: it gets the default here.
  env --default-signal="${sig/KILL/INT}" "$scrivo2" -l c in.fifo old.c 2> stderr.txt &
  pid=$!
  exec 3> in.fifo
  printf 'first line\nsecond line\n' >&3
  wait_until writing_replacement "$pid" . || { echo "FAIL: SIG$sig: no replacement being written"; fail=1; }
  kill -s "$sig" "$pid"
  wait "$pid"
  status=$?
  exec 3>&-
  want=$((128 + $(kill -l "$sig")))
  check "$status" "$want" "SIG$sig mid-conversion: ended by the signal"
  old_kept "SIG$sig mid-conversion"
  rm -f in.fifo stderr.txt
  only "SIG$sig mid-conversion" big.txt big.BAS old.c
done

# Ctrl-C in the dialogue while the text is typed (Esc at in>): exit 6, and
# the old file as it was.
reset_old
printf 'c\033old.c\rtyped line\r\003' | timeout 20 "$scrivo2" > /dev/null 2>&1
check "$?" 6 "Ctrl-C while the text is typed"
old_kept "Ctrl-C while the text is typed"
only "Ctrl-C while the text is typed" big.txt big.BAS old.c

# A conversion that goes well keeps the old file's mode, and its owner
# where the process may set it.
reset_old
if [ "$(id -u)" = 0 ]; then chown 65534:65534 old.c; fi
printf 'new text\n' > new.txt
timeout 20 "$scrivo2" -l c new.txt old.c
check "$?" 0 "a replacement"
grep -q 'printf("new text\\n");' old.c || { echo "FAIL: the replacement's text"; fail=1; }
check "$(stat -c %a old.c)" 640 "a replacement: the mode"
if [ "$(id -u)" = 0 ]; then check "$(stat -c %u:%g old.c)" 65534:65534 "a replacement: the owner"; fi
only "a replacement" big.txt big.BAS new.txt old.c
# A file system that makes no file without a name (ntfs-3g over FUSE): the
# replacement has a short name of its own in the folder, which an ending
# signal removes.
if [ "$(id -u)" = 0 ] && command -v mkntfs > /dev/null && command -v ntfs-3g > /dev/null && [ -c /dev/fuse ]; then
  truncate -s 16M ntfs.img && mkntfs -F -Q ntfs.img > /dev/null 2>&1 && mkdir nt && ntfs-3g ntfs.img nt
  printf 'old program\r\n' > nt/old.c
  printf 'new text\n' > new.txt
  timeout 20 "$scrivo2" -l c new.txt nt/old.c
  check "$?" 0 "ntfs-3g: a replacement"
  grep -q 'printf("new text\\n");' nt/old.c || { echo "FAIL: ntfs-3g: the replacement's text"; fail=1; }
  check "$(ls -A nt | tr '\n' ' ')" "old.c " "ntfs-3g: files left"
  rm -f in.fifo
  mkfifo in.fifo
  "$scrivo2" -l c in.fifo nt/old.c 2> /dev/null &
  pid=$!
  exec 3> in.fifo
  printf 'first line\n' >&3
  wait_until writing_replacement "$pid" nt || { echo "FAIL: ntfs-3g: no replacement being written"; fail=1; }
  compgen -G "nt/.tmp-*" > /dev/null || { echo "FAIL: ntfs-3g: no temporary name of its own"; fail=1; }
  kill -TERM "$pid"
  wait "$pid"
  exec 3>&-
  check "$(ls -A nt | tr '\n' ' ')" "old.c " "ntfs-3g: files left after SIGTERM"
  fusermount -u nt 2> /dev/null || umount nt
  rmdir nt
  rm -f ntfs.img in.fifo new.txt
else
  echo "note: not root, or no mkntfs, ntfs-3g or /dev/fuse; the named temporary file is not tried"
fi

# The old file's owner, mode or extended attributes that cannot be given
# to the replacement: said, and the old file kept (the system's refusal
# made by strace).
if command -v strace > /dev/null && strace -f -o /dev/null -e inject=fchmod:error=EPERM true 2> /dev/null; then
  printf 'new text\n' > new.txt
  # A leak checker cannot run under a tracer.
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  for call in fchmod fchown fsetxattr; do
    reset_old
    cp -p old.c new.BAS
    if [ "$call" = fchown ]; then chown 65534:65534 old.c new.BAS 2> /dev/null || continue; fi
    if [ "$call" = fsetxattr ]; then setfattr -n user.DOSATTRIB -v 0x21 old.c new.BAS 2> /dev/null || continue; fi
    strace -f -o /dev/null -e inject="$call":error=EPERM timeout 20 "$scrivo2" -l c new.txt old.c 2> stderr.txt
    check "$?" 1 "$call refused"
    case $call in
      fchmod) want="its permissions cannot be kept: not written" ;;
      fchown) want="its owner cannot be kept: not written" ;;
      fsetxattr) want="its extended attributes cannot be kept: not written" ;;
    esac
    check "$(cat stderr.txt)" "scrivo2: old.c: $want" "$call refused"
    old_kept "$call refused"
    strace -f -o /dev/null -e inject="$call":error=EPERM timeout 20 "$tobasic" new.txt 2> stderr.txt
    check "$?" 1 "tobasic: $call refused"
    check "$(cat stderr.txt)" "tobasic: new.txt: error 70: Permission denied" "tobasic: $call refused"
    check "$(cat new.BAS)" "$(printf 'old program\r')" "tobasic: $call refused: the old file"
    rm -f stderr.txt new.BAS
    only "$call refused" big.txt big.BAS new.txt old.c
  done
  rm -f new.txt
else
  echo "note: no strace that injects errors; the refused owner, mode and attributes are not tried"
fi
exit $fail
