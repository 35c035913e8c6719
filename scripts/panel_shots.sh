#!/bin/sh
# Offscreen pictures of the interface (start screen, consent, settings, play, failure) at a
# 16:9, a 19.5:9 phone and a 4:3 tablet size, the play screen of a --dev run, the same
# screens in English, and a first run's drag-to-aim hint and lesson, into docs/screenshots.
# Needs a release build.
set -e
cd "$(dirname "$0")/.."
tool=build/release/tests/panels/dr_panel_shots
[ -x "$tool" ] || { echo "build first: cmake --build --preset release" >&2; exit 1; }
for size in "1920 1080" "2340 1080" "1440 1080"; do
  # shellcheck disable=SC2086
  SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$tool" docs/screenshots $size
done
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$tool" docs/screenshots 1920 1080 --dev
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$tool" docs/screenshots 1920 1080 --en
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$tool" docs/screenshots 1920 1080 --lesson
