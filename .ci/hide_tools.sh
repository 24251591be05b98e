#!/usr/bin/env bash
# Prints a PATH on which the tools of .ci/optional_tools (or the commands
# given) are not found: a folder of links to every other command of the
# current PATH, made under FOLDER.
#
# usage: PATH=$(.ci/hide_tools.sh FOLDER [COMMAND...])
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
folder=$1
shift
if (($# == 0)); then
  mapfile -t hidden < <(sed -n 's/^\([^# ][^ ]*\) .*/\1/p' "$root/.ci/optional_tools")
else
  hidden=("$@")
fi
declare -A hide=()
for c in "${hidden[@]}"; do hide[$c]=1; done
bin=$folder/bin
rm -rf "$bin"
mkdir -p "$bin"
IFS=: read -ra dirs <<< "$PATH"
for dir in "${dirs[@]}"; do
  [ -d "$dir" ] || continue
  for path in "$dir"/*; do
    name=${path##*/}
    [ -x "$path" ] && [ ! -d "$path" ] || continue
    [ -z "${hide[$name]:-}" ] || continue
    [[ $name == python3* && -n "${hide[python3]:-}" ]] && continue
    [ -e "$bin/$name" ] || ln -s "$path" "$bin/$name"
  done
done
echo "$bin"
