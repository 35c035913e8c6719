#!/usr/bin/env bash
# What the web build needs: Debian's emscripten, chromium and node, and SDL2, Bullet and
# SQLite built for WebAssembly from Debian's own source packages (emscripten's SDL2 port
# would be downloaded, which we cannot do). The libraries are built once into a cache
# outside the clone, one folder per library and version, and reused by later builds.
#
# Prints the prefix every library was installed into (the last line of its output).
# DR_WEB_CACHE overrides the cache folder (default ~/.cache/duskrover).
set -euo pipefail
shopt -s inherit_errexit
root="$(cd "$(dirname "$0")/.." && pwd)"
cache="${DR_WEB_CACHE:-$HOME/.cache/duskrover}"
jobs="${JOBS:-$(nproc)}"

pkgs=(emscripten node-acorn chromium nodejs dpkg-dev tcl xz-utils cmake ninja-build pkg-config
      libglm-dev libstb-dev nlohmann-json3-dev librsvg2-bin fonts-dejavu-core fonts-droid-fallback)
missing=()
# npm comes with node from some sources and as its own package from Debian.
command -v npm >/dev/null || missing+=(npm)
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}" >&2
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q >&2
  $sudo apt-get install -y -q "${missing[@]}" >&2
fi

mkdir -p "$cache"

# apt's own files for the source packages live in the build folder, so the machine's apt
# configuration is neither read for sources nor changed.
aptdir="$root/build/apt"
apt_opts=(-o "Dir::Etc::SourceList=$aptdir/sources.list" -o "Dir::Etc::SourceParts=$aptdir/sources.list.d"
          -o "Dir::State::Lists=$aptdir/lists" -o "Dir::Cache=$aptdir/cache" -o "Debug::NoLocking=1"
          -o "APT::Sandbox::User=root")
apt_ready=0
apt_prepare() {
  [ $apt_ready -eq 1 ] && return
  mkdir -p "$aptdir/sources.list.d" "$aptdir/lists/partial" "$aptdir/cache/archives/partial"
  local suite
  suite="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $suite main" \
    >"$aptdir/sources.list"
  apt-get "${apt_opts[@]}" update -q >&2
  apt_ready=1
}

# The Debian version of a source package as the cache's key: the newest one cached, else
# the one the archive offers now.
cached_prefix() {  # lib
  local d
  d="$(ls -d "$cache/$1"-*/ 2>/dev/null | sort -V | tail -1 || true)"
  [ -n "$d" ] && [ -f "$d/.complete" ] && echo "${d%/}"
  return 0
}

# Fetches and unpacks (with Debian's patches) a source package into a scratch folder;
# prints the unpacked folder.
fetch_source() {  # srcpkg workdir
  apt_prepare
  mkdir -p "$2"
  (cd "$2" && apt-get "${apt_opts[@]}" source -q "$1" >&2)
  ls -d "$2"/*/ | head -1
}

source_version() {  # srcpkg
  apt_prepare
  apt-cache "${apt_opts[@]}" showsrc "$1" | awk '/^Version:/ {print $2; exit}' | sed 's/+dfsg.*//; s/-[^-]*$//'
}

build_lib() {  # lib srcpkg
  local lib=$1 srcpkg=$2 have
  have="$(cached_prefix "$lib")"
  if [ -n "$have" ]; then echo "$have"; return; fi
  local version prefix work src
  version="$(source_version "$srcpkg")"
  prefix="$cache/$lib-$version"
  work="$(mktemp -d "$cache/.build-$lib.XXXX")"
  echo "building $lib $version for the web into $prefix" >&2
  src="$(fetch_source "$srcpkg" "$work")"
  rm -rf "$prefix"
  case $lib in
    sdl2)
      emcmake cmake -S "$src" -B "$work/b" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF >&2
      cmake --build "$work/b" -j "$jobs" >&2
      cmake --install "$work/b" >&2
      ;;
    bullet)
      emcmake cmake -S "$src" -B "$work/b" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
        -DBUILD_SHARED_LIBS=OFF -DUSE_DOUBLE_PRECISION=OFF -DBUILD_BULLET3=OFF -DBUILD_EXTRAS=OFF \
        -DBUILD_UNIT_TESTS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF \
        -DBUILD_PYBULLET=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DUSE_GRAPHICAL_BENCHMARK=OFF \
        -DINSTALL_LIBS=ON -DINSTALL_CMAKE_FILES=OFF >&2
      cmake --build "$work/b" -j "$jobs" >&2
      cmake --install "$work/b" >&2
      ;;
    sqlite3)
      # The amalgamation is generated on the host (tclsh), then compiled for the web.
      (cd "$src" && mkdir -p host && cd host && ../configure --disable-tcl >/dev/null && make -j "$jobs" sqlite3.c >&2)
      mkdir -p "$prefix/include" "$prefix/lib"
      emcc -O2 -c "$src/host/sqlite3.c" -o "$work/sqlite3.o" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION \
        -DSQLITE_DQS=0 -DSQLITE_OMIT_WAL
      emar rcs "$prefix/lib/libsqlite3.a" "$work/sqlite3.o"
      cp "$src/host/sqlite3.h" "$src/host/sqlite3ext.h" "$prefix/include/"
      ;;
  esac
  touch "$prefix/.complete"
  rm -rf "$work"
  echo "$prefix"
}

sdl2="$(build_lib sdl2 libsdl2)"
bullet="$(build_lib bullet bullet)"
sqlite="$(build_lib sqlite3 sqlite3)"

if [ ! -f "$root/node_modules/playwright-core/package.json" ]; then
  (cd "$root" && npm ci --no-audit --no-fund --loglevel=error >&2)
fi

printf 'DR_WEB_SDL2=%s\nDR_WEB_BULLET=%s\nDR_WEB_SQLITE=%s\n' "$sdl2" "$bullet" "$sqlite"
