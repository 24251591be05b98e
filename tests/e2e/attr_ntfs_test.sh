#!/usr/bin/env bash
# fileflag and filewright on an NTFS volume mounted with ntfs-3g: the volume's
# own attribute word (system.ntfs_attrib_be) is what they set and read, only
# its DOS bits change, and ntfsinfo on the unmounted image agrees. No
# DOSATTRIB stream is ever left on a file.
set -u
. "$(dirname "$0")/need_tools.sh" ntfs-3g mkntfs ntfsinfo getfattr setfattr mountpoint
. "$(dirname "$0")/e2e_lib.sh"
. "$(dirname "$0")/attr_peers_lib.sh"
fileflag=$1 filewright=$2
# Every run has a time limit, so that a file system that hangs gives the
# script back in time to unmount it.
ff() { timeout 60 "$fileflag" "$@"; }
need_root "mounting an NTFS image"
need_fuse
image_scratch ntfs.img
truncate -s 16M "$img" && mkntfs -F -Q "$img" > "$tmp/mkntfs.out" 2>&1 ||
  { echo "FAIL: mkntfs"; cat "$tmp/mkntfs.out"; exit 1; }

mount_img() {
  timeout 60 ntfs-3g "$img" "$mnt" > "$tmp/ntfs-3g.out" 2>&1 && mountpoint -q "$mnt" && return 0
  if grep -qi fuse "$tmp/ntfs-3g.out"; then
    echo "skipped: ntfs-3g cannot use FUSE here: $(head -n 1 "$tmp/ntfs-3g.out")"
    exit 77
  fi
  echo "FAIL: ntfs-3g"; cat "$tmp/ntfs-3g.out"; exit 1
}
unmount_img() { unmount_dir "$mnt" || { echo "FAIL: the volume stays busy"; exit 1; }; }

# The volume's word as the mounted file system shows it (8 hex digits).
word() { getfattr -n system.ntfs_attrib_be -e hex "$mnt/$1" 2> /dev/null | sed -n 's/^system.ntfs_attrib_be=0x//p'; }
# ntfs-3g shows a word without a bit as FILE_ATTRIBUTE_NORMAL (0x80), which
# the volume keeps as 0.
volume_word() { [ "$1" = 00000080 ] && echo 00000000 || echo "$1"; }
set_word() { setfattr -n system.ntfs_attrib_be -v "0x$2" "$mnt/$1"; }
# The word the unmounted image holds for a file (its standard information),
# and whether it has a stream named DOSATTRIB.
image_word() {
  ntfsinfo -F "/$1" "$img" 2> /dev/null | awk '
    /Dumping attribute \$STANDARD_INFORMATION/ { si = 1 }
    si && /File attributes:/ { sub(/.*\(0x/, ""); sub(/\).*/, ""); print; exit }'
}
image_streams() { ntfsinfo -F "/$1" "$img" 2> /dev/null | sed -n "s/^[[:space:]]*Attribute name:[[:space:]]*//p" | tr -d "'"; }

# Every word starts with a bit of Windows' own besides the DOS ones (not
# content indexed, 0x2000): it must stay where it is. $other and two DOS
# digits make a word.
other=000020
mount_img

# What Windows set, we read: --info on every combination.
for c in "${attr_combos[@]}"; do
  printf 'hello' > "$mnt/g_$c"
  set_word "g_$c" "$other$c"
  out=$(ff --info "$mnt/g_$c" 2>&1)
  check "$?" 0 "--info on a file Windows made $c: exit code"
  check "$(echo "$out" | sed -n 3,4p)" "$(attr_info_lines "$c")" "--info on a file Windows made $c"
  check "$(word "g_$c")" "$other$c" "--info on a file Windows made $c leaves the word"
done

# What we set, Windows reads: every action on every combination, seen on the
# mounted volume, then on the image.
for a in "${attr_actions[@]}"; do
  action=${a%%:*} want=${a##*:}
  p=${action:2:1}
  names=()
  for c in "${attr_combos[@]}"; do
    printf 'hello' > "$mnt/${p}_$c"
    set_word "${p}_$c" "$other$c"
    names+=("$mnt/${p}_$c")
  done
  out=$(ff "$action" "${names[@]}" 2>&1)
  check "$?" 0 "$action on every combination: exit code"
  check "$out" "" "$action on every combination: silent"
  for c in "${attr_combos[@]}"; do
    check "$(word "${p}_$c")" "$other$want" "$action on a file Windows made $c: system.ntfs_attrib_be"
    info=$(ff --info "$mnt/${p}_$c" 2> /dev/null | sed -n 3,4p)
    check "$info" "$(attr_info_lines "$want")" "$action on a file Windows made $c: --info"
  done
  unmount_img
  for c in "${attr_combos[@]}"; do
    check "$(image_word "${p}_$c")" "$other$want" "$action on a file Windows made $c: ntfsinfo"
    check "$(image_streams "${p}_$c")" "" "$action on a file Windows made $c: no named stream"
  done
  mount_img
done

# --normal on a file Windows left read-only, hidden, system and archived,
# with no other bit: nothing of it stays.
printf 'x' > "$mnt/rhsa"
set_word rhsa 00000027
ff --normal "$mnt/rhsa"
check "$?" 0 "--normal on an RHSA file: exit code"
check "$(volume_word "$(word rhsa)")" 00000000 "--normal on an RHSA file: system.ntfs_attrib_be"

# A file Windows made hidden: Info in the dialogue says so.
printf 'x' > "$mnt/hid"
set_word hid 00000022
(cd "$mnt" && printf 'hid\rin' | timeout 60 "$filewright" > "$tmp/fw.out" 2>&1)
check "$?" 0 "filewright Info on NTFS: exit code"
check_that "filewright Info shows the hidden, archived file" \
  grep -q "The attribute number of file ->0022" "$tmp/fw.out"
check_that "filewright Info's text for it" grep -qF "This is a hidden, archived file." "$tmp/fw.out"
# And one the dialogue makes hidden.
printf 'x' > "$mnt/dlg"
(cd "$mnt" && printf 'dlg\rhn' | timeout 60 "$filewright" > /dev/null 2>&1)
check "$?" 0 "filewright Hidden on NTFS: exit code"
check "$(word dlg)" 00000002 "filewright Hidden: system.ntfs_attrib_be"
out=$(ff --info "$mnt/dlg" 2>&1)
check "$(echo "$out" | sed -n 3,4p)" "$(attr_info_lines 02)" "--info on the file filewright made hidden"

# The date: both times written, the access time as it was.
printf 'x' > "$mnt/dated"
touch -a -d '2020-05-06 07:08:10' "$mnt/dated"
ff --zero-date "$mnt/dated"
check "$?" 0 "--zero-date on NTFS: exit code"
check "$(stat -c %y "$mnt/dated" | cut -c1-19)" "1980-01-01 00:00:00" "--zero-date on NTFS: the date"
check "$(stat -c %x "$mnt/dated" | cut -c1-19)" "2020-05-06 07:08:10" "--zero-date on NTFS: the access time kept"

unmount_img
check "$(image_word rhsa)" 00000000 "--normal on an RHSA file: ntfsinfo"
check "$(image_word dlg)" 00000002 "filewright Hidden: ntfsinfo"
check "$(ntfsinfo -F /dated "$img" 2> /dev/null | sed -n 's/^[[:space:]]*File Altered Time:[[:space:]]*//p' | head -n 1)" \
  "Tue Jan  1 00:00:00 1980 UTC" "--zero-date: ntfsinfo"
for f in rhsa hid dlg dated g_00 g_27; do
  check "$(image_streams "$f")" "" "$f: no named stream"
done

# A volume mounted read-only: every change fails, saying so, and the word
# stays.
timeout 60 ntfs-3g -o ro "$img" "$mnt" > "$tmp/ntfs-3g.out" 2>&1 || { echo "FAIL: ntfs-3g -o ro"; cat "$tmp/ntfs-3g.out"; }
for act in --hidden --normal --zero-date; do
  ff "$act" "$mnt/g_21" 2> "$tmp/err"
  check "$?" 1 "$act on a read-only mount: exit code"
  check_that "$act on a read-only mount: a line saying so (got '$(cat "$tmp/err")')" \
    grep -q "^fileflag: $mnt/g_21: " "$tmp/err"
done
check "$(word g_21)" "${other}21" "changes on a read-only mount: the word stays"
unmount_img

# A partition rather than an image file: ntfs-3g on a block device (here a
# loop device) names its mount "fuseblk".
if command -v losetup > /dev/null && loopdev=$(losetup -f --show "$img" 2> /dev/null); then
  timeout 60 ntfs-3g "$loopdev" "$mnt" > "$tmp/ntfs-3g.out" 2>&1 || { echo "FAIL: ntfs-3g on $loopdev"; cat "$tmp/ntfs-3g.out"; }
  check "$(awk -v m="$mnt" '$5 == m { for (i = 6; i < NF; i++) if ($i == "-") { print $(i + 1); exit } }' /proc/self/mountinfo)" fuseblk "the loop device's mount type"
  out=$(ff --info "$mnt/g_27" 2>&1)
  check "$(echo "$out" | sed -n 3,4p)" "$(attr_info_lines 27)" "--info on a block device's volume"
  ff --hidden "$mnt/rhsa"
  check "$?" 0 "--hidden on a block device's volume: exit code"
  check "$(word rhsa)" 00000002 "--hidden on a block device's volume: system.ntfs_attrib_be"
  unmount_img
  losetup -d "$loopdev" && loopdev=""
  check "$(image_word rhsa)" 00000002 "--hidden on a block device's volume: ntfsinfo"
  check "$(image_streams rhsa)" "" "--hidden on a block device's volume: no named stream"
else
  echo "note: no loop device here, the block device's mount is not tried"
fi

[ $fail -eq 0 ] && echo "attributes on NTFS: all passed"
exit $fail
