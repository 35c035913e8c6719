#!/bin/sh
# Retakes the README's pictures from a release build: frames of an autoplayed game (seed 1,
# 1920x1080, the run the golden traces record), the screenshot tests' pictures and key-pose
# sheets, and the interface panels (scripts/panel_shots.sh). Run after a change of looks.
set -e
cd "$(dirname "$0")/.."
bin=build/release/app/duskrover
[ -x "$bin" ] || { echo "build first: cmake --build --preset release" >&2; exit 1; }
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The moments are found in the seed-1 run's own trace, so they stay the same moments when
# a change moves play by some frames: the first stage's exchange with the boss (48 frames
# after its panel shows), and a few seconds into stages 1.5, 2.3 and 3.2.
"$bin" --headless --autoplay --seed 1 --data-dir "$tmp/trace" --until-level 4 --trace "$tmp/run.jsonl" >/dev/null
at() {
  python3 - "$tmp/run.jsonl" "$@" <<'PY'
import json, sys
lines = [json.loads(l) for l in open(sys.argv[1])]
what, a, b, after = sys.argv[2], sys.argv[3], sys.argv[4], int(sys.argv[5])
for e in lines:
    if what == "panel" and e.get("event") == "panel" and e.get("name") == a and e.get("shown"):
        break
    if what == "stage" and e.get("event") == "stage_loaded" and (e["level"], e["stage"]) == (int(a), int(b)):
        break
else:
    sys.exit("no %s %s %s in the run" % (what, a, b))
print(e["frame"] + after)
PY
}
shot() {
  "$bin" --autoplay --seed 1 --data-dir "$tmp/data-$1" --width 1920 --height 1080 --screenshot "$2" --frames "$1" >/dev/null
}
shot "$(at panel DialoguePanel - 48)" docs/screenshot.png
shot "$(at stage 1 4 240)" docs/screenshots/level_1.png
shot "$(at stage 2 2 181)" docs/screenshots/level_2.png
shot "$(at stage 3 1 306)" docs/screenshots/level_3.png

# The screenshot tests write next to the build.
rm -rf build/release/screenshots
ctest --preset release -R "PlayerScreenshot|SkinScreenshots|EconomyScreens|RigRender.KeyPoseSheets" >/dev/null
for f in player_aim chest_room chest_room_no_keys_wide level_progress level_progress_wide skins_after_reward \
         skins_hero_shop skins_new_skin_offer skins_new_skin_progress skins_shop_buttons skins_weapon_shop; do
  cp "build/release/screenshots/$f.png" docs/screenshots/
done
cp build/release/anim_keyposes_ninja.png build/release/anim_keyposes_enemies.png docs/images/
scripts/panel_shots.sh
scripts/stage_shots.sh
scripts/level_shots.sh
