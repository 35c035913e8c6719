#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when some are missing.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config python3 python3-glad
      libsdl2-dev libglm-dev libstb-dev libbullet-dev nlohmann-json3-dev
      libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
      librsvg2-bin fonts-dejavu-core fonts-droid-fallback xvfb lld clang-format-14)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q "${missing[@]}"
