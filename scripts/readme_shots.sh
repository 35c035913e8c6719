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

# Frame numbers of the seed-1 run (tests/runner/golden/levels_seed1.jsonl): the first
# stage's exchange with the boss, and a few seconds into stages 1.5, 2.3 and 3.2.
shot() {
  "$bin" --autoplay --seed 1 --data-dir "$tmp/data-$1" --width 1920 --height 1080 --screenshot "$2" --frames "$1" >/dev/null
}
shot 240 docs/screenshot.png
shot 2700 docs/screenshots/level_1.png
shot 7820 docs/screenshots/level_2.png
shot 13400 docs/screenshots/level_3.png

# The screenshot tests write next to the build.
rm -rf build/release/screenshots
ctest --preset release -R "PlayerScreenshot|SkinScreenshots|EconomyScreens|RigRender.KeyPoseSheets" >/dev/null
for f in player_aim chest_room chest_room_no_keys_wide level_progress level_progress_wide skins_after_reward \
         skins_hero_shop skins_new_skin_offer skins_new_skin_progress skins_shop_buttons skins_weapon_shop; do
  cp "build/release/screenshots/$f.png" docs/screenshots/
done
cp build/release/anim_keyposes_ninja.png build/release/anim_keyposes_enemies.png docs/images/
scripts/panel_shots.sh
scripts/level_shots.sh
