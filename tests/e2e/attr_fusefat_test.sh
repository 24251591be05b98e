#!/usr/bin/env bash
# fileflag and filewright on a FAT image mounted with fusefat, which shows no
# attribute byte and takes no change to it: an attribute action either
# really lands (mattrib on the unmounted image says so) or fails with exit
# status 1 and a line naming the file system, the byte untouched; --info
# never shows a word the image does not hold; the date reset really changes
# the directory entry's date, though fusefat drops a change of the
# modification time alone.
set -u
. "$(dirname "$0")/need_tools.sh" fusefat mkfs.fat mcopy mattrib mdir mountpoint
. "$(dirname "$0")/e2e_lib.sh"
. "$(dirname "$0")/attr_peers_lib.sh"
fileflag=$1 filewright=$2
# Every run has a time limit, so that a file system that hangs gives the
# script back in time to unmount it.
ff() { timeout 60 "$fileflag" "$@"; }
need_root "mounting a FAT image with fusefat"
need_fuse
image_scratch fat.img
export TZ=UTC
fat_image "$img" || { echo "FAIL: mkfs.fat"; exit 1; }

mount_img() {
  timeout 60 fusefat -o rw+ "$img" "$mnt" > "$tmp/fusefat.out" 2>&1 && mountpoint -q "$mnt" && return 0
  echo "skipped: fusefat cannot mount here: $(grep -i -m 1 -e fuse -e error "$tmp/fusefat.out")"
  exit 77
}
unmount_img() { unmount_dir "$mnt" || { echo "FAIL: the image stays busy"; exit 1; }; }

# One file per action and starting combination, and files for --info.
for c in "${attr_combos[@]}"; do
  fat_put "$img" "G_$c" "$c"
  for a in "${attr_actions[@]}"; do
    action=${a%%:*}
    fat_put "$img" "$(echo "${action:2:1}" | tr a-z A-Z)_$c" "$c"
  done
done
fat_put "$img" DATED 20
fat_put "$img" DLG 21
fat_put "$img" DLGDATE 20
mount_img

# --info: the word the image holds, or a failure that says why.
for c in "${attr_combos[@]}"; do
  out=$(ff --info "$mnt/G_$c" 2> "$tmp/err")
  status=$?
  if [ "$status" -eq 0 ]; then
    check "$(echo "$out" | sed -n 3,4p)" "$(attr_info_lines "$c")" "--info on a file DOS made $c"
  else
    check "$status" 1 "--info on a file DOS made $c: exit code"
    # What it cannot read, it does not claim.
    shown=$(echo "$out" | sed -n 's/^The attribute number of file ->//p')
    [ -z "$shown" ] || check "$shown" "00$(echo "$c" | tr a-f A-F)" "--info on a file DOS made $c failed: the number it shows"
    check_that "--info on a file DOS made $c: a line naming fusefat (got '$(cat "$tmp/err")')" \
      grep -qi "^fileflag: $mnt/G_$c: .*fusefat" "$tmp/err"
  fi
done

# Every action: done for real, or a failure that says why.
declare -A status_of message_of
for a in "${attr_actions[@]}"; do
  action=${a%%:*}
  p=$(echo "${action:2:1}" | tr a-z A-Z)
  for c in "${attr_combos[@]}"; do
    ff "$action" "$mnt/${p}_$c" > /dev/null 2> "$tmp/err"
    status_of[${p}_$c]=$?
    message_of[${p}_$c]=$(cat "$tmp/err")
  done
done

# The dialogue keeps its silence on a refused change and ends as usual.
(cd "$mnt" && printf 'DLG\rnn' | timeout 60 "$filewright" > "$tmp/fw.out" 2>&1)
check "$?" 0 "filewright Normal on fusefat: exit code"

# The date reset: a file's date changes even here, seen back through fusefat.
ff --zero-date "$mnt/DATED" 2> "$tmp/err"
check "$?" 0 "--zero-date on fusefat: exit code ($(cat "$tmp/err"))"
check "$(stat -c %y "$mnt/DATED" | cut -c1-19)" "1980-01-01 00:00:00" "--zero-date on fusefat: the date"
(cd "$mnt" && printf 'DLGDATE\rdn' | timeout 60 "$filewright" > /dev/null 2>&1)
check "$?" 0 "filewright Delete file date on fusefat: exit code"
unmount_img

for a in "${attr_actions[@]}"; do
  action=${a%%:*} want=${a##*:}
  p=$(echo "${action:2:1}" | tr a-z A-Z)
  for c in "${attr_combos[@]}"; do
    f=${p}_$c
    got=$(fat_word "$img" "$f")
    if [ "${status_of[$f]}" -eq 0 ]; then
      check "$got" "$want" "$action on a file DOS made $c said done: mattrib"
    else
      check "${status_of[$f]}" 1 "$action on a file DOS made $c: exit code"
      check "$got" "$c" "$action on a file DOS made $c failed: mattrib shows it untouched"
      check_that "$action on a file DOS made $c: a line naming fusefat (got '${message_of[$f]}')" \
        grep -qi "^fileflag: $mnt/$f: .*fusefat" <<< "${message_of[$f]}"
    fi
  done
done
check "$(fat_word "$img" DLG)" 21 "filewright Normal refused on fusefat: mattrib"
# fusefat writes January as month 0 (mdir shows 1980-00-01): the year and the
# time are the reset's.
check "$(fat_date "$img" DATED | sed 's/-[0-9]*-[0-9]* / /')" "1980 0:00" "--zero-date on fusefat: mdir"
check "$(fat_date "$img" DLGDATE | sed 's/-[0-9]*-[0-9]* / /')" "1980 0:00" "filewright Delete file date on fusefat: mdir"

[ $fail -eq 0 ] && echo "attributes on fusefat: all passed"
exit $fail
