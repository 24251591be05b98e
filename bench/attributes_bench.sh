#!/usr/bin/env bash
# The cost of the attribute tools beside the system's own tools, on N files
# (default 10000) on tmpfs, in one run: fileflag --read-only against
# chmod a-w (the same files made writable again before each run, outside
# the time), and fileflag --info against getfattr -n user.DOSATTRIB. Prints
# hyperfine's table and the two ratios (wanted: at most 3 and 1.5). Also
# timed, for the record: --read-only where every file's stored word is
# archive again before each run, so that the stored word is written too.
# usage: bench/attributes_bench.sh [files] [build dir]   (default 10000, build/default)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-10000}
build=${2:-$root/build/default}
fileflag=$build/bin/fileflag
fail() {
  echo "attributes_bench: $*" >&2
  exit 1
}
command -v hyperfine > /dev/null || fail "hyperfine is needed (package hyperfine)"
command -v getfattr > /dev/null || fail "getfattr is needed (package attr)"
command -v python3 > /dev/null || fail "python3 is needed to read hyperfine's results"
[ -x "$fileflag" ] || fail "no $fileflag: build first (cmake --build --preset default)"
base=/dev/shm
[ "$(stat -f -c %T "$base" 2> /dev/null)" = tmpfs ] || fail "$base is not tmpfs here"
tmp=$(mktemp -d "$base/attributes_bench.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"
for ((i = 0; i < count; i++)); do printf 'x' > "$(printf 'f%05d' "$i")"; done
# Every file holds a stored word, as getfattr needs one to read.
"$fileflag" --archive f* || fail "fileflag --archive failed on tmpfs"

hyperfine --warmup 2 --runs 10 --export-json "$tmp/times.json" \
  --prepare 'chmod u+w f*' -n 'fileflag --read-only' "'$fileflag' --read-only f*" \
  --prepare 'chmod u+w f*' -n 'chmod a-w' 'chmod a-w f*' \
  --prepare 'true' -n 'fileflag --info' "'$fileflag' --info f* > /dev/null" \
  --prepare 'true' -n 'getfattr -n user.DOSATTRIB' 'getfattr -n user.DOSATTRIB f* > /dev/null' \
  --prepare "'$fileflag' --archive f*" -n 'fileflag --read-only, word written' "'$fileflag' --read-only f*"

python3 - "$tmp/times.json" "$count" << 'PY'
import json, sys
try:
    results = {r["command"]: r["mean"] for r in json.load(open(sys.argv[1]))["results"]}
except (OSError, ValueError, KeyError) as e:
    sys.exit(f"attributes_bench: hyperfine measured nothing ({e})")
names = ["fileflag --read-only", "chmod a-w", "fileflag --info", "getfattr -n user.DOSATTRIB"]
if any(results.get(n, 0) <= 0 for n in names):
    sys.exit("attributes_bench: hyperfine measured nothing for " + ", ".join(n for n in names if results.get(n, 0) <= 0))
ro = results[names[0]] / results[names[1]]
info = results[names[2]] / results[names[3]]
written = results.get("fileflag --read-only, word written", 0) / results[names[1]]
print(f"{sys.argv[2]} files on tmpfs: --read-only {ro:.2f}x chmod a-w (at most 3), "
      f"--info {info:.2f}x getfattr (at most 1.5); "
      f"--read-only writing the stored word too {written:.2f}x chmod a-w")
PY
