#!/usr/bin/env bash
# Runs every benchmark of the release build; one that fails is reported at the end and
# does not stop the others.
set -uo pipefail
cd "$(dirname "$0")/../build/release/bench"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
failed=()
for b in ./*_bench; do
  echo "== $b"
  "$b" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true || failed+=("$b")
done
if ((${#failed[@]})); then
  echo "failed: ${failed[*]}" >&2
  exit 1
fi
