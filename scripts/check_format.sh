#!/bin/sh
# Fails when a C++ file of ours is not formatted as .clang-format says; lists the files.
# Usage: scripts/check_format.sh [clang-format binary]. Third-party code is not checked.
set -e
cd "$(dirname "$0")/.."
tool=${1:-$(command -v clang-format-14 || command -v clang-format || true)}
[ -n "$tool" ] || { echo "clang-format not found" >&2; exit 2; }
bad=0
for f in $(git ls-files 'engine/*.h' 'engine/*.cpp' 'src/*.h' 'src/*.cpp' 'app/*.h' 'app/*.cpp' \
                        'tests/*.h' 'tests/*.cpp' 'bench/*.h' 'bench/*.cpp' 'tools/*.h' 'tools/*.cpp'); do
  if ! "$tool" --dry-run --Werror "$f" >/dev/null 2>&1; then
    echo "$f"
    bad=$((bad + 1))
  fi
done
if [ "$bad" -ne 0 ]; then
  echo "$bad file(s) not formatted; run $tool -i on them" >&2
  exit 1
fi
echo "format: every file as .clang-format says"
