#!/usr/bin/env bash
# Run after the end-to-end tests (CTest's cleanup fixture): ends every tmux
# server they started under this build's tag and every process still working
# in their scratch folders, unmounts what they mounted there, so that a test
# CTest killed at its time limit leaves nothing running; then removes those
# folders.
set -u
tag=${E2E_RUN_TAG:?}
root=${E2E_SCRATCH_ROOT:?}
sockets=${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)
ended=0
for socket in "$sockets/kestryn-e2e-$tag-"*; do
  [ -S "$socket" ] || continue
  tmux -L "${socket##*/}" kill-server 2> /dev/null && ended=$((ended + 1))
  rm -f "$socket"
done
# Give what the servers' hang-up ends a moment, then end what is left: every
# process whose current folder is in the scratch root (one find for every
# process's folder, not a command each).
((ended == 0)) || sleep 0.5
while IFS= read -r -d '' cwd && IFS= read -r -d '' folder; do
  case $folder in
    "$root"/*) cwd=${cwd#/proc/} && kill -KILL "${cwd%/cwd}" 2> /dev/null && ended=$((ended + 1)) ;;
  esac
done < <(find /proc/[0-9]*/cwd -maxdepth 0 -printf '%p\0%l\0' 2> /dev/null)
# Then what the tests mounted there (FUSE volumes, loop mounts), deepest
# first, and the loop devices over their images, so that no removal goes
# into a mounted volume.
while read -r mnt; do
  { umount "$mnt" || umount -l "$mnt"; } 2> /dev/null && ended=$((ended + 1))
done < <(awk -v r="$root/" 'index($5, r) == 1 { print $5 }' /proc/self/mountinfo | sort -r)
while read -r dev file; do
  case $file in
    "$root"/*) losetup -d "$dev" 2> /dev/null && ended=$((ended + 1)) ;;
  esac
done < <(losetup -n -O NAME,BACK-FILE 2> /dev/null)
rm -rf "${root:?}"/e2e.*
echo "e2e leftovers: $ended ended"
exit 0
