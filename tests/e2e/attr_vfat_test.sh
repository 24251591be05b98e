#!/usr/bin/env bash
# fileflag and filewright on a FAT image mounted by the kernel's vfat (a loop
# mount): the directory entry's own attribute byte is what they set and read,
# as mattrib shows it on the unmounted image, and the date reset lands in
# the directory entry.
set -u
. "$(dirname "$0")/need_tools.sh" mkfs.fat mcopy mattrib mdir mountpoint losetup
. "$(dirname "$0")/e2e_lib.sh"
. "$(dirname "$0")/attr_peers_lib.sh"
fileflag=$1 filewright=$2
# Every run has a time limit, so that a file system that hangs gives the
# script back in time to unmount it.
ff() { timeout 60 "$fileflag" "$@"; }
need_root "a loop mount"
if ! grep -qw vfat /proc/filesystems && ! modprobe -q vfat 2> /dev/null; then
  echo "skipped: the kernel has no vfat"
  exit 77
fi
image_scratch fat.img
export TZ=UTC
fat_image "$img" || { echo "FAIL: mkfs.fat"; exit 1; }

mount_img() {
  timeout 60 mount -t vfat -o loop,tz=UTC,shortname=mixed "$img" "$mnt" 2> "$tmp/mount.err" && return 0
  if grep -qiE 'unknown filesystem|loop device' "$tmp/mount.err"; then
    echo "skipped: no vfat loop mount here: $(head -n 1 "$tmp/mount.err")"
    exit 77
  fi
  echo "FAIL: mount"; cat "$tmp/mount.err"; exit 1
}
unmount_img() { unmount_dir "$mnt" || { echo "FAIL: the image stays busy"; exit 1; }; }

# Files of every combination, made on the unmounted image: G_ for --info,
# one set per action for the changes.
for c in "${attr_combos[@]}"; do
  fat_put "$img" "G_$c" "$c"
  for a in "${attr_actions[@]}"; do
    action=${a%%:*}
    fat_put "$img" "$(echo "${action:2:1}" | tr a-z A-Z)_$c" "$c"
  done
done
fat_put "$img" DATED 20
fat_put "$img" DLG 20
fat_put "$img" HID 22
mount_img

for c in "${attr_combos[@]}"; do
  out=$(ff --info "$mnt/G_$c" 2>&1)
  check "$?" 0 "--info on a file DOS made $c: exit code"
  check "$(echo "$out" | sed -n 3,4p)" "$(attr_info_lines "$c")" "--info on a file DOS made $c"
done

for a in "${attr_actions[@]}"; do
  action=${a%%:*} want=${a##*:}
  p=$(echo "${action:2:1}" | tr a-z A-Z)
  names=()
  for c in "${attr_combos[@]}"; do names+=("$mnt/${p}_$c"); done
  out=$(ff "$action" "${names[@]}" 2>&1)
  check "$?" 0 "$action on every combination: exit code"
  check "$out" "" "$action on every combination: silent"
  for c in "${attr_combos[@]}"; do
    info=$(ff --info "$mnt/${p}_$c" 2> /dev/null | sed -n 3,4p)
    check "$info" "$(attr_info_lines "$want")" "$action on a file DOS made $c: --info"
    # vfat shows read-only as the write permission.
    w=$(stat -c %A "$mnt/${p}_$c" | cut -c3)
    check "$w" "$( (((16#$want & 1))) && echo - || echo w)" "$action on a file DOS made $c: the mode"
  done
done

ff --zero-date "$mnt/DATED"
check "$?" 0 "--zero-date on vfat: exit code"
(cd "$mnt" && printf 'HID\rin' | timeout 60 "$filewright" > "$tmp/fw.out" 2>&1)
check "$?" 0 "filewright Info on vfat: exit code"
check_that "filewright Info shows the hidden, archived file" \
  grep -q "The attribute number of file ->0022" "$tmp/fw.out"
(cd "$mnt" && printf 'DLG\rsn' | timeout 60 "$filewright" > /dev/null 2>&1)
check "$?" 0 "filewright System on vfat: exit code"
unmount_img

for a in "${attr_actions[@]}"; do
  action=${a%%:*} want=${a##*:}
  p=$(echo "${action:2:1}" | tr a-z A-Z)
  for c in "${attr_combos[@]}"; do
    check "$(fat_word "$img" "${p}_$c")" "$want" "$action on a file DOS made $c: mattrib"
  done
done
for c in "${attr_combos[@]}"; do
  check "$(fat_word "$img" "G_$c")" "$c" "--info on a file DOS made $c leaves its byte"
done
check "$(fat_word "$img" DLG)" 07 "filewright System on vfat: mattrib"
check "$(fat_date "$img" DATED)" "1980-01-01 0:00" "--zero-date on vfat: mdir"

[ $fail -eq 0 ] && echo "attributes on vfat: all passed"
exit $fail
