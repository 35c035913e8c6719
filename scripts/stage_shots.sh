#!/bin/sh
# Offscreen pictures of one stage in play at a 4:3 tablet, a 16:9 and a 19.5:9 phone size,
# into docs/screenshots/stage_<W>x<H>.png: level 1's fifth stage, the ninja standing where
# the start elevator leaves it while the soldiers charge their first shots. Needs a
# release build.
set -e
cd "$(dirname "$0")/.."
game=build/release/app/duskrover
[ -x "$game" ] || { echo "build first: cmake --build --preset release" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# Tap Play until the level is up; nothing else touches the screen.
i=10; while [ $i -le 200 ]; do echo "{\"frame\":$i,\"tap\":\"Play\"}"; i=$((i + 10)); done > "$tmp/play.jsonl"
for size in "1440 1080" "1920 1080" "2340 1080"; do
  set -- $size
  data="$tmp/data-$1"
  mkdir -p "$data"
  # The save file puts the game at level 1, stage 5 (0-based 4).
  python3 - "$data/duskRover.dr" <<'PY'
import struct, sys, zlib
head = b"DRSV" + struct.pack("<Iii", 1, 1, 4)
open(sys.argv[1], "wb").write(head + struct.pack("<I", zlib.crc32(head)))
PY
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$game" --seed 1 --data-dir "$data" --input "$tmp/play.jsonl" \
    --width "$1" --height "$2" --frames 470 --max-frames 471 --screenshot "docs/screenshots/stage_$1x$2.png" >/dev/null
done
