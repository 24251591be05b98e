# Sourced by the attr_*_test.sh scripts, after e2e_lib.sh: the DOS attribute
# words the tools write and the texts --info shows for them, and the helpers
# that start and stop the other programs the tests compare with.

# Each action of fileflag's command line and the word it leaves (hex).
attr_actions=(--normal:00 --read-only:01 --archive:20 --hidden:02 --system:07)
# Every combination of read-only, hidden, system and archive.
attr_combos=(00 01 02 03 04 05 06 07 20 21 22 23 24 25 26 27)

# The last line --info and Info write for a word (two hex digits).
attr_text() {
  case $1 in
    00) echo "This file is a normal file." ;;
    01) echo "This file is a read-only file." ;;
    02) echo "This file is a hidden file." ;;
    04) echo "This file is a system file." ;;
    07) echo " This file is read-only & hidden" ;;
    20) echo "This is a normal, archived file." ;;
    21) echo "file is read-only, archived file" ;;
    22) echo "This is a hidden, archived file." ;;
    24) echo "File is a system, archived file." ;;
    27) echo "File is system file." ;;
    *) echo " Invalid entry returned.." ;;
  esac
}

# The attribute lines of `fileflag --info FILE` for a word: the number and
# the text.
attr_info_lines() {
  printf 'The attribute number of file ->00%s\n%s' "$(echo "$1" | tr a-f A-F)" "$(attr_text "$1")"
}

# Letters for smbclient's setmode (r, h, s, a) of a word.
attr_letters() {
  local w=$((16#$1)) s=""
  ((w & 1)) && s+=r
  ((w & 2)) && s+=h
  ((w & 4)) && s+=s
  ((w & 32)) && s+=a
  echo "$s"
}

# A word as two lower-case hex digits, only the bits the tools deal in.
attr_dos_bits() { printf '%02x' $(($1 & 0x27)); }

# A process started by the test, stopped by its pid: TERM, a few seconds'
# grace, then KILL; its children (by parent pid) go the same way.
stop_pid() {
  local pid=$1 kids
  [ -n "$pid" ] || return 0
  kids=$(pgrep -P "$pid" 2> /dev/null)
  kill "$pid" $kids 2> /dev/null
  for _ in $(seq 50); do
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" $kids 2> /dev/null
  wait "$pid" 2> /dev/null
  return 0
}

# An unmount that waits for a FUSE daemon still busy, within a time limit.
unmount_dir() {
  local dir=$1
  mountpoint -q "$dir" 2> /dev/null || return 0
  for _ in $(seq 100); do
    umount "$dir" 2> /dev/null && return 0
    sleep 0.1
  done
  umount -l "$dir" 2> /dev/null
  return 1
}

# A free TCP port on the loopback, chosen at random so that tests run side by
# side do not meet.
free_port() {
  local port
  for _ in $(seq 50); do
    port=$((20000 + (RANDOM * 32768 + RANDOM) % 40000))
    if ! ss -Htln "sport = :$port" 2> /dev/null | grep -q .; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

# --- FAT images, read and changed with mtools while they are not mounted.
export MTOOLS_SKIP_CHECK=1 MTOOLS_NO_VFAT=1

# A fresh image of 4 MiB.
fat_image() { truncate -s 4M "$1" && mkfs.fat "$1" > /dev/null; }

# A file put on the image with exactly the bits of a word (two hex digits).
fat_put() {  # image name word
  local w=$((16#$3)) set=()
  printf 'hello' | mcopy -o -i "$1" - "::$2" || return 1
  ((w & 1)) && set+=(+r)
  ((w & 2)) && set+=(+h)
  ((w & 4)) && set+=(+s)
  ((w & 32)) && set+=(+a)
  mattrib -i "$1" -a -r -h -s "::$2" && { ((${#set[@]} == 0)) || mattrib -i "$1" "${set[@]}" "::$2"; }
}

# The word the image holds for a file, as mattrib shows it (two hex digits).
fat_word() {  # image name
  local flags w=0
  flags=$(mattrib -i "$1" "::$2" 2> /dev/null | sed -n 's/::.*//p')
  [ -n "$flags" ] || return 1
  [[ $flags == *R* ]] && ((w |= 1))
  [[ $flags == *H* ]] && ((w |= 2))
  [[ $flags == *S* ]] && ((w |= 4))
  [[ $flags == *A* ]] && ((w |= 32))
  printf '%02x\n' "$w"
}

# The date and time the image's directory holds for a file, as mdir lists
# them ("1980-01-01 0:00").
fat_date() { mdir -a -i "$1" "::$2" 2> /dev/null | awk -v n="$2" 'toupper($1) == toupper(n) { print $(NF - 1), $NF }'; }

# Sends the script a TERM after that many seconds, so that its traps still
# unmount and stop what it started before the test's own time limit would
# kill it outright. Ended with the script's other background jobs; ends by
# itself once the script is gone, and works in the scratch folder, where
# the test run's cleanup finds it.
start_watchdog() {  # seconds
  (
    me=$BASHPID
    cd "$tmp" || exit 0
    for _ in $(seq "$1"); do
      sleep 1
      # The script is gone (this shell has another parent now).
      [ "$(awk '{ print $4 }' "/proc/$me/stat" 2> /dev/null)" = $$ ] || exit 0
    done
    kill -TERM $$
  ) 2> /dev/null &
}

# What every image test starts with: root (for the mount), FUSE where the
# driver is one, and a scratch folder with an empty mount point $mnt and the
# image's path $img in it. Whatever is mounted there, and the loop device
# $loopdev when one was taken, go at the end, as does the folder.
need_root() {  # what needs it
  [ "$(id -u)" -eq 0 ] && return 0
  echo "skipped: $1 needs root"
  exit 77
}
need_fuse() {
  [ -c /dev/fuse ] && return 0
  echo "skipped: /dev/fuse is missing"
  exit 77
}
image_scratch() {  # image file name
  make_scratch
  mnt=$tmp/mnt img=$tmp/$1 loopdev=""
  mkdir "$mnt"
  trap 'unmount_dir "$mnt"; [ -z "$loopdev" ] || losetup -d "$loopdev"; e2e_cleanup' EXIT
  trap 'exit 1' INT TERM HUP
  start_watchdog 200
}
