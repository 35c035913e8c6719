#!/usr/bin/env bash
# Opens the game window, or runs headless when no display is available.
set -euo pipefail
bin="$(dirname "$0")/../build/release/app/duskrover"
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${SDL_VIDEODRIVER:-}" != "offscreen" ]; then
  echo "No display found. To play, run on a desktop; to run without one:"
  echo "  SDL_VIDEODRIVER=offscreen $bin --headless --autoplay --max-frames 3600"
  exec "$bin" --headless "$@"
fi
exec "$bin" "$@"
