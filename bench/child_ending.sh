#!/usr/bin/env bash
# How long after a signal to the program the last process of its run is
# gone, with a child deaf to SIGTERM and SIGHUP (so that only SIGKILL ends
# it), for each ending signal and for the terminal closing. rundeck runs
# the child in a tmux pane; the time runs from the signal until no process
# of the pane's session but its shell is left, polled every 5 ms.
# usage: bench/child_ending.sh BIN-DIR [RUNS]
set -u
bindir=$(cd "$1" && pwd -P)
runs=${2:-5}
tmp=$(mktemp -d)
base="kestryn-bench-$$"
sock=$base
trap 'tmux -L "$sock" kill-server 2> /dev/null; rm -rf "$tmp"' EXIT
cat > "$tmp/stubborn.exe" <<'SCRIPT'
#!/bin/sh
trap '' TERM HUP
stty -echo
echo "stubborn reading"
while read -r line; do :; done
SCRIPT
chmod +x "$tmp/stubborn.exe"
now_ms() { date +%s%N | cut -b1-13; }
# Processes of the session but its shell, zombies not counted.
left() { ps -o pid=,stat= -s "$1" | grep -vw "$1" | grep -vc ' Z'; }
wait_text() { for _ in $(seq 500); do tmux -L "$sock" capture-pane -p -t t | grep -qF -- "$1" && return 0; sleep 0.02; done; return 1; }
for how in TERM HUP KILL closed; do
  total=0
  for run in $(seq "$runs"); do
    tmux -L "$sock" kill-server 2> /dev/null
    sock="$base-$how-$run"  # a fresh server each time: none races with the last going away
    tmux -L "$sock" -f /dev/null new-session -d -s t -x 80 -y 25 "cd '$tmp'; exec bash --norc --noprofile -i"
    shell=$(tmux -L "$sock" display-message -p -t t '#{pane_pid}')
    tmux -L "$sock" send-keys -t t "'$bindir/rundeck'" Enter
    wait_text "Enter the program name -->" || { echo "no rundeck"; exit 1; }
    tmux -L "$sock" send-keys -t t stubborn.exe Enter x Enter
    wait_text "stubborn reading" || { echo "no child"; exit 1; }
    pid=$(ps -o pid=,ppid=,comm= -s "$shell" | awk -v sh="$shell" '$2 == sh && $3 == "rundeck" { print $1 }')
    t0=$(now_ms)
    if [ "$how" = closed ]; then tmux -L "$sock" kill-server; else kill -"$how" "$pid"; fi
    while [ "$(left "$shell")" -gt 0 ]; do sleep 0.005; done
    t1=$(now_ms)
    total=$((total + t1 - t0))
    echo "$how run $run: $((t1 - t0)) ms"
  done
  echo "$how: mean $((total / runs)) ms over $runs runs"
done
