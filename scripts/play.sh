#!/usr/bin/env bash
# Opens the game window, or runs headless when no display is available.
set -euo pipefail
bin="$(dirname "$0")/../build/release/app/duskrover"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${SDL_VIDEODRIVER:-}" != "offscreen" ]; then
  echo "No display found. To play, run on a desktop; to run without one:"
  echo "  $bin --screenshot shot.png --frames 120   # draws offscreen, writes the last frame"
  echo "  $bin --headless --max-frames 3600          # runs the game loop without drawing"
  exec "$bin" --headless "$@"
fi
exec "$bin" "$@"
