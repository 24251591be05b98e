#!/usr/bin/env bash
# fileflag and filewright on an exFAT volume (a large USB stick's file
# system) mounted with exfat-fuse, which shows no attribute and takes no
# change to one: what --info cannot read it does not claim, an attribute
# change fails with exit status 1 and a line naming the file system, and the
# date reset lands. The directory entries on the unmounted image are read
# and set by attr_exfat_entry.py, as another system would see them.
set -u
. "$(dirname "$0")/need_tools.sh" mkfs.exfat mount.exfat-fuse losetup mountpoint python3
. "$(dirname "$0")/e2e_lib.sh"
. "$(dirname "$0")/attr_peers_lib.sh"
fileflag=$1 filewright=$2
entry="python3 $(dirname "$0")/attr_exfat_entry.py"
ff() { timeout 60 "$fileflag" "$@"; }
need_root "mounting an exFAT image"
need_fuse
image_scratch exfat.img
export TZ=UTC
truncate -s 8M "$img" && mkfs.exfat "$img" > "$tmp/mkfs.out" 2>&1 || { echo "FAIL: mkfs.exfat"; cat "$tmp/mkfs.out"; exit 1; }
# exfat-fuse wants a block device.
loopdev=$(losetup -f --show "$img" 2> "$tmp/losetup.err") || {
  echo "skipped: no loop device here: $(head -n 1 "$tmp/losetup.err")"
  exit 77
}

mount_img() {
  timeout 60 mount.exfat-fuse "$loopdev" "$mnt" > "$tmp/mount.out" 2>&1 && mountpoint -q "$mnt" && return 0
  echo "skipped: exfat-fuse cannot mount here: $(grep -i -m 1 -e fuse -e error "$tmp/mount.out")"
  exit 77
}
unmount_img() { unmount_dir "$mnt" || { echo "FAIL: the volume stays busy"; exit 1; }; }
# The file's attributes on the image (two hex digits), its modification and
# its access stamps.
on_image() { $entry "$img" "$1"; }
names_fs() { grep -qiE "^fileflag: $mnt/$1: .*(exfat|fuseblk)" "$tmp/err"; }

mount_img
for c in "${attr_combos[@]}"; do printf 'hello' > "$mnt/G_$c"; done
for a in "${attr_actions[@]}"; do printf 'hello' > "$mnt/${a:2:1}"; done
printf 'hello' > "$mnt/DATED"
printf 'hello' > "$mnt/DLG"
unmount_img
for c in "${attr_combos[@]}"; do $entry "$img" "G_$c" "$c"; done
for a in "${attr_actions[@]}"; do $entry "$img" "${a:2:1}" 27; done
$entry "$img" DATED 22
$entry "$img" DLG 21
mount_img

# --info: the word the image holds, or a failure that says why and shows no
# number it does not know.
for c in "${attr_combos[@]}"; do
  out=$(ff --info "$mnt/G_$c" 2> "$tmp/err")
  status=$?
  shown=$(echo "$out" | sed -n 's/^The attribute number of file ->//p')
  if [ "$status" -eq 0 ]; then
    check "$(echo "$out" | sed -n 3,4p)" "$(attr_info_lines "$c")" "--info on a file Windows made $c"
  else
    check "$status" 1 "--info on a file Windows made $c: exit code"
    check_that "--info on a file Windows made $c: a line naming the file system (got '$(cat "$tmp/err")')" names_fs "G_$c"
    [ -z "$shown" ] || check "$shown" "00$(echo "$c" | tr a-f A-F)" "--info on a file Windows made $c failed: the number it shows"
  fi
done

# Every action on a file Windows made read-only, hidden, system and archived:
# done for real, or refused saying so.
declare -A status_of
for a in "${attr_actions[@]}"; do
  ff "${a%%:*}" "$mnt/${a:2:1}" > /dev/null 2> "$tmp/err"
  status_of[${a:2:1}]=$?
  if [ "${status_of[${a:2:1}]}" -ne 0 ]; then
    check "${status_of[${a:2:1}]}" 1 "${a%%:*} on exFAT: exit code"
    check_that "${a%%:*} on exFAT: a line naming the file system (got '$(cat "$tmp/err")')" names_fs "${a:2:1}"
  fi
done
(cd "$mnt" && printf 'DLG\rnn' | timeout 60 "$filewright" > /dev/null 2>&1)
check "$?" 0 "filewright Normal on exFAT: exit code"

before=$(on_image DATED 2> /dev/null)
ff --zero-date "$mnt/DATED" 2> "$tmp/err"
check "$?" 0 "--zero-date on exFAT: exit code ($(cat "$tmp/err"))"
check "$(stat -c %y "$mnt/DATED" | cut -c1-19)" "1980-01-01 00:00:00" "--zero-date on exFAT: the date"
unmount_img

for a in "${attr_actions[@]}"; do
  got=$(on_image "${a:2:1}" | cut -d' ' -f1)
  if [ "${status_of[${a:2:1}]}" -eq 0 ]; then
    check "$got" "${a##*:}" "${a%%:*} on exFAT said done: the image"
  else
    check "$got" 27 "${a%%:*} on exFAT refused: the image untouched"
  fi
done
for c in "${attr_combos[@]}"; do
  check "$(on_image "G_$c" | cut -d' ' -f1)" "$c" "--info on a file Windows made $c leaves it"
done
check "$(on_image DLG | cut -d' ' -f1)" 21 "filewright Normal refused on exFAT: the image"
after=$(on_image DATED)
check "$(echo "$after" | cut -d' ' -f1-3)" "22 1980-01-01 00:00:00" "--zero-date on exFAT: the image's attributes and date"
check "$(echo "$after" | cut -d' ' -f4-5)" "$(echo "$before" | cut -d' ' -f4-5)" "--zero-date on exFAT: the image's access stamp kept"

[ $fail -eq 0 ] && echo "attributes on exFAT: all passed"
exit $fail
