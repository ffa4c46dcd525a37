#!/usr/bin/env bash
# build-web.sh [BUILD_DIR]: the browser build. Builds the C libraries from Debian's source
# packages with emcc (cached outside the work tree, see scripts/web/deps.sh), then the game, into
# BUILD_DIR (default build-web/): index.html, memory.js/.wasm/.worker.js/.data, the service
# worker, the web app manifest and icons. Serve it with: memory-backend --web-root build-web
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-web}
"$root/scripts/install-deps.sh"
t0=$SECONDS
deps=$("$root/scripts/web/deps.sh" | tail -1)

export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
cache_root=${MEMORY_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/memory-web}
export EM_CACHE=$cache_root/emcache EM_FROZEN_CACHE=
[ -d "$EM_CACHE" ] || cp -r /usr/share/emscripten/cache "$EM_CACHE"

cmake_dir=$out/cmake
emcmake cmake -S "$root" -B "$cmake_dir" -DCMAKE_BUILD_TYPE=MinSizeRel -DMEMORY_WEB_DEPS="$deps" >/dev/null
cmake --build "$cmake_dir" -j"${MEMORY_WEB_JOBS:-6}" --target memory-game

# The page: web/'s files, the game's output, icons from the game's own art.
cp "$root"/web/index.html "$root"/web/sw.js "$root"/web/manifest.webmanifest "$out/"
for f in memory.js memory.wasm memory.worker.js memory.data; do cp "$cmake_dir/app/$f" "$out/$f"; done
mkdir -p "$out/icons"
for size in 192 512; do
  rsvg-convert -w "$size" -h "$size" "$root/assets/art/app_icon.svg" -o "$out/icons/icon-$size.png"
done
cp "$root/assets/art/app_icon.svg" "$out/icons/icon.svg"
# Faces fetched by the page on first need: the whole main faces, those for other scripts
# (scripts/web/fonts.py), gzipped beside, as sent.
rm -rf "$out/fonts"
mkdir -p "$out/fonts"
cp "$cmake_dir"/app/web-fonts/lazy/*.ttf "$out/fonts/"
gzip -9 -k -f "$out"/fonts/*.ttf
# The music, fetched once the first frame is drawn.
rm -rf "$out/assets"
mkdir -p "$out/assets/Music"
cp "$root"/assets/Music/*.ogg "$out/assets/Music/"
# The service worker's cache is named after what it serves, so a new build is a new version.
version=$(cd "$out" && cat index.html memory.js memory.wasm memory.worker.js memory.data manifest.webmanifest assets/Music/*.ogg | sha256sum | cut -c1-12)
sed -i "s/@VERSION@/$version/" "$out/sw.js"
echo "build-web: $out ready (version $version) in $((SECONDS - t0)) s"
