#!/bin/sh
# Pictures for the README, into docs/screenshots: one stage of each of levels 4-10 while the
# autoplayer fights it (level_<N>.png), and the level progress bar on the eighth level's
# menu once the autoplayer has climbed the first seven (level_progress_bosses.png).
# Needs a release build.
set -e
cd "$(dirname "$0")/.."
game=build/release/app/duskrover
[ -x "$game" ] || { echo "build first: cmake --build --preset release" >&2; exit 1; }
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# A save file that starts play at level $2, stage $3 (the game's own record format).
progress() {
  mkdir -p "$1"
  python3 - "$1/duskRover.dr" "$2" "$3" <<'PY'
import struct, sys, zlib
head = b"DRSV" + struct.pack("<III", 1, int(sys.argv[2]), int(sys.argv[3]))
open(sys.argv[1], "wb").write(head + struct.pack("<I", zlib.crc32(head)))
PY
}
# level stage frame
for shot in "4 3 330" "5 5 330" "6 3 330" "7 1 330" "8 4 330" "9 4 330" "10 3 330"; do
  set -- $shot
  progress "$tmp/d$1" "$1" "$2"
  "$game" --headless --autoplay --seed 1 --data-dir "$tmp/d$1" --width 1920 --height 1080 \
    --screenshot "docs/screenshots/level_$1.png" --frames "$3" --max-frames "$3" >/dev/null
done
"$game" --headless --autoplay --seed 1 --data-dir "$tmp/climb" --until-level 8 --max-frames 400000 >/dev/null
"$game" --headless --seed 1 --data-dir "$tmp/climb" --width 1920 --height 1080 \
  --screenshot docs/screenshots/level_progress_bosses.png --frames 200 --max-frames 200 >/dev/null
