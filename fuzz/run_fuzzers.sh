#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target for a short, fixed time,
# starting from its kept corpus fuzz/corpus/TARGET/: the seeds and every
# input a fuzzer has ever failed on, so each of those is tried again first.
# Fails on any crash, leak, sanitizer report or time-out, printing the input
# that does it; that input is kept in fuzz/corpus/TARGET/ at once (named
# failed-..., to be renamed for what it caught and committed with the fix),
# so no failure found is ever lost. What the fuzzer learns otherwise goes to
# a scratch folder, not into the repository.
#
#   fuzz/run_fuzzers.sh [target ...]
#   FUZZ_SECONDS=3600 FUZZ_JOBS=4 fuzz/run_fuzzers.sh windows_fuzzer   # an hour
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

seconds=${FUZZ_SECONDS:-10}
parallel=${FUZZ_JOBS:-2}
bin=build/fuzz/bin

echo "=== fuzz build"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target kestryn_fuzzers -j "${KESTRYN_JOBS:-$(nproc)}"

if (($#)); then
  targets=("$@")
else
  # Every target built, each of which must have its kept corpus.
  targets=()
  for f in "$bin"/*_fuzzer; do targets+=("$(basename "$f")"); done
fi
for t in "${targets[@]}"; do
  [ -x "$bin/$t" ] || { echo "no fuzz target $t" >&2; exit 2; }
  compgen -G "fuzz/corpus/$t/*" > /dev/null ||
    { echo "fuzz target $t has no kept corpus: add seeds to fuzz/corpus/$t/" >&2; exit 2; }
done

scratch=$(mktemp -d "${TMPDIR:-/tmp}/kestryn-fuzz-run.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# One target: a fresh corpus folder first (new inputs go there), then the
# committed seeds and regression inputs, which are read but never written.
run_one() {
  local t=$1
  mkdir -p "$scratch/$t/corpus" "$scratch/$t/tmp"
  # The targets' own scratch folders go under TMPDIR: removed with ours even
  # after a crash.
  if TMPDIR="$scratch/$t/tmp" "$bin/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$scratch/$t/" -print_final_stats=1 \
      "$scratch/$t/corpus" "fuzz/corpus/$t" >"$scratch/$t/log" 2>&1; then
    echo ok >"$scratch/$t/status"
  else
    echo failed >"$scratch/$t/status"
  fi
}

echo "=== fuzz: ${#targets[@]} targets, ${seconds}s each, $parallel at a time"
for t in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= parallel)); do wait -n || true; done
  run_one "$t" &
done
wait

failed=0
passed_count=0
failed_count=0
for t in "${targets[@]}"; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$scratch/$t/log" | grep -o '[0-9]*$' || true)
  if [ "$(cat "$scratch/$t/status")" = ok ]; then
    echo "fuzz $t: ok, ${runs:-?} inputs in ${seconds}s"
    passed_count=$((passed_count + 1))
    continue
  fi
  failed=1
  failed_count=$((failed_count + 1))
  echo "fuzz $t: FAILED" >&2
  grep -v '^#[0-9]' "$scratch/$t/log" | tail -n 60 >&2
  for f in "$scratch/$t"/crash-* "$scratch/$t"/leak-* "$scratch/$t"/timeout-* "$scratch/$t"/oom-*; do
    [ -e "$f" ] || continue
    kept=fuzz/corpus/$t/failed-$(basename "$f")
    mkdir -p build/fuzz/artifacts
    cp "$f" build/fuzz/artifacts/
    cp "$f" "$kept"
    echo "reproducer: $kept (bytes: $(od -An -c "$f" | head -c 400 | tr -s ' '))" >&2
    echo "run it again: $bin/$t $kept" >&2
    echo "kept: rename it for what it caught (see docs/fuzzing.md) and commit it with the fix" >&2
  done
done
echo "fuzz: $passed_count passed, $failed_count failed"
exit "$failed"
