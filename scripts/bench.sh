#!/usr/bin/env bash
# Runs every benchmark program of a build, then prints every figure beside its goal:
# scripts/bench.sh BUILD_DIR
set -euo pipefail

build="${1:-build}"
dir="$build/bin/benchmarks"
if [ ! -d "$dir" ]; then
  echo "bench: no benchmarks in $dir (is Google Benchmark installed, and was $build built?)" >&2
  exit 1
fi

goals="$(mktemp)"
trap 'rm -f "$goals"' EXIT
export DORNAVEL_BENCH_GOALS="$goals"

status=0
for program in "$dir"/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  echo "== $(basename "$program")"
  "$program" || { echo "bench: $(basename "$program") failed" >&2; status=1; }
  echo
done

echo "== every figure beside its goal"
if [ -s "$goals" ]; then
  column -t -s '|' -o '|' "$goals" 2>/dev/null || cat "$goals"
  past=$(grep -c 'PAST GOAL' "$goals" || true)
  echo "$past figure(s) past their goal"
else
  echo "(no figure reported a goal)"
fi
exit $status
