#!/usr/bin/env bash
# Runs every benchmark program of a build: scripts/bench.sh BUILD_DIR
set -euo pipefail

build="${1:-build}"
dir="$build/bin/benchmarks"
if [ ! -d "$dir" ]; then
  echo "bench: no benchmarks in $dir (is Google Benchmark installed, and was $build built?)" >&2
  exit 1
fi

status=0
for program in "$dir"/*; do
  [ -f "$program" ] && [ -x "$program" ] || continue
  echo "== $(basename "$program")"
  "$program" || { echo "bench: $(basename "$program") failed" >&2; status=1; }
  echo
done
exit $status
