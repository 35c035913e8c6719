#!/usr/bin/env bash
# Runs every benchmark of the release build.
set -euo pipefail
cd "$(dirname "$0")/../build/release/bench"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
for b in ./*_bench; do
  echo "== $b"
  "$b" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
done
