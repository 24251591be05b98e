#!/usr/bin/env bash
# fileflag and filewright on a folder that a file server shares, with the
# server's own idea of the DOS attributes: an smbd of the test's own (its own
# configuration, port and state, all under the scratch folder) keeps them in
# user.DOSATTRIB, and smbclient reads what we set (allinfo) and sets what we
# read (setmode), for every action and every combination of read-only,
# hidden, system and archive.
set -u
. "$(dirname "$0")/need_tools.sh" smbd smbclient getfattr ss
. "$(dirname "$0")/e2e_lib.sh"
. "$(dirname "$0")/attr_peers_lib.sh"
fileflag=$1 filewright=$2
need_root "the file server"
make_scratch
smb_pid=""
trap 'stop_pid "$smb_pid"; e2e_cleanup' EXIT
trap 'exit 1' INT TERM HUP
start_watchdog 200
share=$tmp/share
mkdir -p "$share" "$tmp"/smb/{lock,state,cache,pid,private,ncalrpc}
probe=$share/.probe
printf x > "$probe"
if ! setfattr -n user.test -v 1 "$probe" 2> /dev/null; then
  echo "skipped: no user extended attributes on $tmp"
  exit 77
fi
rm -f "$probe"

# The server: started from this script (a process that leads no session, as
# smbd makes one of its own), on a port no other test has.
start_server() {
  local port
  for _ in 1 2 3 4 5; do
    port=$(free_port) || break
    cat > "$tmp/smb/smb.conf" << EOF
[global]
  smb ports = $port
  disable netbios = yes
  interfaces = lo
  bind interfaces only = yes
  lock directory = $tmp/smb/lock
  state directory = $tmp/smb/state
  cache directory = $tmp/smb/cache
  pid directory = $tmp/smb/pid
  private dir = $tmp/smb/private
  ncalrpc dir = $tmp/smb/ncalrpc
  log file = $tmp/smb/log
  map to guest = Bad User
[share]
  path = $share
  read only = no
  guest ok = yes
  force user = root
  store dos attributes = yes
EOF
    # Working in the scratch folder, where the test run's cleanup finds it
    # should this script be killed outright.
    (cd "$tmp/smb" && exec smbd -F -s "$tmp/smb/smb.conf" --debug-stdout < /dev/null > "$tmp/smb/smbd.out" 2>&1) &
    smb_pid=$!
    smb_port=$port
    for _ in $(seq 100); do
      kill -0 "$smb_pid" 2> /dev/null || break
      smb -c 'ls' > /dev/null 2>&1 && return 0
      sleep 0.1
    done
    stop_pid "$smb_pid"
    smb_pid=""
  done
  echo "FAIL: smbd did not start:"
  tail -n 20 "$tmp/smb/smbd.out"
  exit 1
}
smb() { timeout 60 smbclient //127.0.0.1/share -p "$smb_port" -N "$@"; }
start_server

# The server's word for each name given, one "NAME WORD" line each (the
# word's DOS bits as two hex digits). The names are DOS names already, so
# that the server gives them as they are.
server_words() {
  local cmds="" f
  for f in "$@"; do cmds+="allinfo $f;"; done
  smb -c "$cmds" 2> /dev/null | awk '
    /^altname:/ { name = $2 }
    /^attributes:/ { sub(/.*\(/, ""); sub(/\).*/, ""); print name, $0 }' |
    while read -r f w; do echo "$f $(attr_dos_bits "0x$w")"; done
}

# Each file made one combination by the server: archive set first, so that
# the server writes its record even where the word ends up 0, then all four
# bits cleared, then the ones of the word set.
server_sets() {  # prefix: files PREFIX_WORD, one per combination
  local cmds="" c l
  for c in "${attr_combos[@]}"; do
    cmds+="setmode $1_$c +a;setmode $1_$c -rhsa;"
    l=$(attr_letters "$c")
    [ -n "$l" ] && cmds+="setmode $1_$c +$l;"
  done
  smb -c "$cmds" > /dev/null 2>&1
}

make_files() {  # prefix
  local c
  for c in "${attr_combos[@]}"; do
    printf 'hello' > "$share/$1_$c"
  done
}

# What the server sets, we read: --info on every combination.
make_files g
server_sets g
got=$(server_words $(printf 'g_%s ' "${attr_combos[@]}"))
for c in "${attr_combos[@]}"; do
  check "$(echo "$got" | awk -v f="g_$c" '$1 == f { print $2 }')" "$c" "the server's own word for g_$c"
  out=$(cd "$share" && "$fileflag" --info "g_$c" 2>&1)
  check "$?" 0 "--info on a file the server made $c: exit code"
  check "$(echo "$out" | sed -n 3,4p)" "$(attr_info_lines "$c")" "--info on a file the server made $c"
done

# What we set, the server reads: every action on every combination.
for a in "${attr_actions[@]}"; do
  action=${a%%:*} want=${a##*:}
  p=${action:2:1}
  make_files "$p"
  server_sets "$p"
  names=()
  for c in "${attr_combos[@]}"; do names+=("${p}_$c"); done
  out=$(cd "$share" && "$fileflag" "$action" "${names[@]}" 2>&1)
  check "$?" 0 "$action on every combination: exit code"
  check "$out" "" "$action on every combination: silent"
  got=$(server_words "${names[@]}")
  for c in "${attr_combos[@]}"; do
    check "$(echo "$got" | awk -v f="${p}_$c" '$1 == f { print $2 }')" "$want" "$action on a file the server made $c: the server's word"
    info=$(cd "$share" && "$fileflag" --info "${p}_$c" 2> /dev/null | sed -n 3,4p)
    check "$info" "$(attr_info_lines "$want")" "$action on a file the server made $c: --info"
    # The server's own record stays in its own form (version 5, as the
    # server wrote it), only the word changed.
    version=$(getfattr -n user.DOSATTRIB -e hex "$share/${p}_$c" 2> /dev/null |
      sed -n 's/^user.DOSATTRIB=0x\(........\).*/\1/p')
    check "$version" 00000500 "$action on a file the server made $c: the server's record kept"
  done
done

# A file another program on this machine marked in the text form (as Wine
# does): the text form stays, the server reads the new word from it.
printf 'x' > "$share/wine"
setfattr -n user.DOSATTRIB -v '"0x22"' "$share/wine"
check "$(server_words wine)" "wine 22" "the server reads the text form"
"$fileflag" --system "$share/wine"
check "$?" 0 "--system on the text form: exit code"
check "$(getfattr --only-values -n user.DOSATTRIB "$share/wine" 2> /dev/null)" 0x7 "--system keeps the text form"
check "$(server_words wine)" "wine 07" "--system on the text form: the server's word"

# What the word means to a client: a file we made read-only cannot be
# written through the share; one the server made read-only and we made
# normal again can.
printf 'new' > "$tmp/upload"
put() { smb -c "put $tmp/upload $1" 2>&1 | grep -q NT_STATUS_ACCESS_DENIED && echo refused || echo written; }
printf 'x' > "$share/ours"
"$fileflag" --read-only "$share/ours"
check "$(put ours)" refused "a client writes a file fileflag made read-only"
"$fileflag" --normal "$share/ours"
check "$(put ours)" written "a client writes the file fileflag made normal again"
printf 'x' > "$share/theirs"
smb -c 'setmode theirs +r' > /dev/null 2>&1
check "$(put theirs)" refused "a client writes a file the server made read-only"
"$fileflag" --archive "$share/theirs"
check "$(put theirs)" written "a client writes it after fileflag --archive"
check "$(cat "$share/theirs")" new "the file written through the share"

# The date: reset by us, seen by the server as 1 January 1980.
printf 'x' > "$share/dated"
(cd "$share" && "$fileflag" --zero-date dated)
check "$?" 0 "--zero-date on the share: exit code"
check "$(smb -c 'allinfo dated' 2> /dev/null | sed -n 's/^write_time:[[:space:]]*//p' | awk '{ print $2, $3, $5 }')" \
  "Jan 1 1980" "--zero-date: the server's write time"

# The dialogue, one case each way: the server hides a file, filewright's Info
# shows it; filewright makes a file read-only, the server reads R.
printf 'x' > "$share/dlg"
smb -c 'setmode dlg -rhsa; setmode dlg +h' > /dev/null 2>&1
(cd "$share" && printf 'dlg\rin' | timeout 60 "$filewright" > "$tmp/fw.out" 2>&1)
check "$?" 0 "filewright Info on the share: exit code"
check_that "filewright Info shows the hidden file the server made" \
  grep -q "The attribute number of file ->0002" "$tmp/fw.out"
check_that "filewright Info's text for it" grep -qF "This file is a hidden file." "$tmp/fw.out"
(cd "$share" && printf 'dlg\rrn' | timeout 60 "$filewright" > /dev/null 2>&1)
check "$?" 0 "filewright Read-only on the share: exit code"
check "$(server_words dlg)" "dlg 01" "filewright Read-only: the server's word"

[ $fail -eq 0 ] && echo "attributes on a file server: all passed"
exit $fail
