#!/usr/bin/env bash
# Runs test suites of the fuzz build (clang: ASan, UBSan with the float-cast check), which
# catch what GCC's UBSan cannot see: a double out of range converted to an int or a float.
#   scripts/clang_ubsan_suites.sh test_platform test_economy ...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
cd "$root"
for suite in "$@"; do
  exe=$(find build/fuzz/tests -name "$suite" -type f -perm -u+x | head -n 1)
  [ -n "$exe" ] || { echo "no $suite in build/fuzz"; exit 1; }
  # The crash harness's SIGKILLs and the lock waits are covered by the other passes.
  "$exe" --gtest_brief=1 --gtest_filter='-Shards/CrashHarness.*'
done
