#!/usr/bin/env bash
# Runs the libFuzzer programs of a fuzzing build: scripts/fuzz.sh BUILD_DIR
#   FUZZ_TARGETS   the targets to run (default: every program in BUILD_DIR/bin/fuzz)
#   FUZZ_SECONDS   how long each runs (default 60); FUZZ_RUNS instead stops each after that many inputs
#   FUZZ_JOBS      how many targets run at once (default 1)
# Each target starts from its seed corpus in Fuzz/Corpus/<target>; the inputs it finds worth
# keeping go to BUILD_DIR/fuzz-corpus/<target>, findings to BUILD_DIR/fuzz-findings/, and its
# log, with libFuzzer's final figures, to BUILD_DIR/fuzz-logs/<target>.log.
set -euo pipefail

build="${1:-build-fuzz}"
source_dir="$(cd "$(dirname "$0")/.." && pwd)"
dir="$build/bin/fuzz"
targets="${FUZZ_TARGETS:-$(cd "$dir" && ls)}"
jobs="${FUZZ_JOBS:-1}"
mkdir -p "$build/fuzz-findings" "$build/fuzz-logs"

limit=(-max_total_time="${FUZZ_SECONDS:-60}")
[ -n "${FUZZ_RUNS:-}" ] && limit=(-runs="$FUZZ_RUNS")

run_one() {
  local target="$1"
  mkdir -p "$build/fuzz-corpus/$target"
  echo "== $target (${limit[*]})"
  if "$dir/$target" "${limit[@]}" -print_final_stats=1 -artifact_prefix="$build/fuzz-findings/$target-" \
      "$build/fuzz-corpus/$target" "$source_dir/Fuzz/Corpus/$target" > "$build/fuzz-logs/$target.log" 2>&1; then
    grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb|^Done" "$build/fuzz-logs/$target.log" | sed "s/^/$target: /"
  else
    echo "fuzz: $target found a fault; see $build/fuzz-logs/$target.log and $build/fuzz-findings/" >&2
    tail -n 40 "$build/fuzz-logs/$target.log" >&2
    return 1
  fi
}

status=0
pids=()
for target in $targets; do
  run_one "$target" & pids+=($!)
  if [ "${#pids[@]}" -ge "$jobs" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit $status
