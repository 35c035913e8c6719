#!/usr/bin/env bash
# Runs every libFuzzer target of the fuzz build for SECONDS each, on seeds from the shipped
# files, and fails on any finding (the crashing input is kept in build/fuzz/findings/).
#   scripts/fuzz.sh SECONDS
set -euo pipefail
seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$root/build/fuzz/tests/fuzz
work=$root/build/fuzz/fuzzing
mkdir -p "$work/findings" "$work/seeds/content" "$work/seeds/settings_store"
# Every JSON file the game reads, flat, as the content loaders' seeds.
find "$root/content" \( -name '*.json' -o -name '*.scene' \) -print0 |
  while IFS= read -r -d '' f; do cp "$f" "$work/seeds/content/$(echo "${f#$root/content/}" | tr '/$' '__')"; done
# A settings store as the game leaves it.
python3 - "$work/seeds/settings_store/settings.sqlite" <<'PY'
import os, sqlite3, sys
path = sys.argv[1]
if os.path.exists(path): os.remove(path)
db = sqlite3.connect(path)
db.execute("CREATE TABLE settings(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK(kind IN ('int','float','string')), value NOT NULL)")
db.executemany("INSERT INTO settings VALUES(?,?,?)", [("SoftCoins", "int", 500), ("sfos", "float", 0.25),
               ("Skins", "string", "D1,D2,H4,"), ("chestsdata", "string", '{"ChestsLevelsData":[]}')])
db.commit()
db.close()
PY
declare -A seeds=(
  [fuzz_progress_record]="$root/tests/fuzz/seeds/progress_record"
  [fuzz_stored_json]="$root/tests/fuzz/seeds/stored_json $work/seeds/content"
  [fuzz_settings_store]="$work/seeds/settings_store"
  [fuzz_input_script]="$root/tests/fuzz/seeds/input_script"
  [fuzz_content]="$work/seeds/content"
)
status=0
for target in fuzz_progress_record fuzz_stored_json fuzz_settings_store fuzz_input_script fuzz_content; do
  corpus=$work/corpus/$target
  mkdir -p "$corpus"
  log=$work/$target.log
  # shellcheck disable=SC2086
  if (cd "$work/findings" && "$bin/$target" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
        -artifact_prefix="$work/findings/$target-" "$corpus" ${seeds[$target]}) >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "$target: ${seconds} s, ${runs:-?} executions, 0 findings"
  else
    echo "$target: FINDING (see $log)"
    tail -n 30 "$log"
    status=1
  fi
done
exit $status
