#!/usr/bin/env bash
# deps.sh: builds the browser build's C libraries with emcc from Debian's own source packages into
# a cache outside the work tree, keyed by the package versions and the flags. Prints the cache's
# prefix (include/, lib/) on its last line. Sourced settings: see build-web.sh.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache_root=${MEMORY_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/memory-web}
mkdir -p "$cache_root"
jobs=${MEMORY_WEB_JOBS:-6}

# Debian source package -> what the game links.
sources=(zlib libpng1.6 freetype harfbuzz fribidi utf8proc libsdl2 libsdl2-ttf libsdl2-image libsdl2-mixer sqlite3)

. "$here/../private-apt.sh"
private_apt "$cache_root/apt"
versions=()
for s in "${sources[@]}"; do
  v=$(apt-cache "${apt_opts[@]}" showsrc "$s" 2>/dev/null | awk '/^Version:/{print $2}' | sort -V | tail -1)
  [ -n "$v" ] || { echo "web deps: no source package $s in $mirror $suite" >&2; exit 1; }
  versions+=("$s=$v")
done

emcc_version=$(emcc --version | head -1)
cflags="-O2 -pthread"
key=$(printf '%s\n' "${versions[@]}" "$emcc_version" "$cflags" | cat - "$here/deps.sh" | sha256sum | cut -c1-16)
prefix=$cache_root/$key
if [ -f "$prefix/.done" ]; then
  echo "web deps: cached in $prefix" >&2
  echo "$prefix"
  exit 0
fi

# emcc's system cache in Debian is read-only; a private copy lets it build the threaded libc.
export EM_CACHE=$cache_root/emcache
export EM_FROZEN_CACHE=
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
[ -d "$EM_CACHE" ] || cp -r /usr/share/emscripten/cache "$EM_CACHE"

work=$prefix.work
rm -rf "$work" "$prefix"
mkdir -p "$work/src" "$prefix/include" "$prefix/lib"
log=$work/build.log
echo "web deps: building ${versions[*]} into $prefix (log: $log)" >&2
(cd "$work/src" && for v in "${versions[@]}"; do apt-get "${apt_opts[@]}" source -qq "$v"; done) >>"$log" 2>&1 ||
  { tail -20 "$log" >&2; exit 1; }
srcdir() { find "$work/src" -maxdepth 1 -type d -name "$1-[0-9]*" | head -1; }

# Compile the C files given into lib/$1.a.
archive() {
  local name=$1; shift
  local objdir=$work/obj/$name
  mkdir -p "$objdir"
  printf '%s\n' "$@" | grep -v '^-' | xargs -P "$jobs" -I{} sh -c \
    'f={}; emcc '"$cflags"' '"$(printf '%q ' "${flags[@]}")"' -c "$f" -o "'"$objdir"'/$(basename "$f" | tr . _).o"' >>"$log" 2>&1
  emar rcs "$prefix/lib/$name.a" "$objdir"/*.o
}
step() { echo "web deps: $1" >&2; }
t0=$SECONDS

# SDL2's configure checks take the longest: it builds beside the others.
step "SDL2 (in the background)"
d=$(srcdir libsdl2)
sdl_src=$d
(emcmake cmake -S "$d" -B "$work/sdl2" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS="$cflags" \
   -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=ON \
   -DSDL_THREADS=ON &&
 cmake --build "$work/sdl2" -j"$jobs" && cmake --install "$work/sdl2") >"$work/sdl2.log" 2>&1 &
sdl_pid=$!
trap 'kill "$sdl_pid" 2>/dev/null || true' EXIT

step zlib
d=$(srcdir zlib)
flags=(-DHAVE_UNISTD_H)
archive libz $(for f in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees uncompr zutil; do echo "$d/$f.c"; done)
cp "$d/zlib.h" "$d/zconf.h" "$prefix/include/"

step libpng
d=$(srcdir libpng1.6)
cp "$d/scripts/pnglibconf.h.prebuilt" "$d/pnglibconf.h"
flags=(-I"$prefix/include" -DPNG_ARM_NEON_OPT=0)
archive libpng $(for f in png pngerror pngget pngmem pngpread pngread pngrio pngrtran pngrutil pngset pngtrans pngwio pngwrite pngwtran pngwutil; do echo "$d/$f.c"; done)
cp "$d/png.h" "$d/pngconf.h" "$d/pnglibconf.h" "$prefix/include/"

step freetype
d=$(srcdir freetype)
(emcmake cmake -S "$d" -B "$work/freetype" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS="$cflags" \
   -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
   -DFT_REQUIRE_PNG=ON -DPNG_LIBRARY="$prefix/lib/libpng.a" -DPNG_PNG_INCLUDE_DIR="$prefix/include" \
   -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include" \
   -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON &&
 cmake --build "$work/freetype" -j"$jobs" && cmake --install "$work/freetype") >>"$log" 2>&1 || { tail -30 "$log" >&2; exit 1; }

step harfbuzz
d=$(srcdir harfbuzz)
mkdir -p "$work/obj/harfbuzz"
em++ $cflags -std=c++17 -fno-exceptions -fno-rtti -DHAVE_FREETYPE=1 -I"$prefix/include/freetype2" \
  -c "$d/src/harfbuzz.cc" -o "$work/obj/harfbuzz/harfbuzz.o" >>"$log" 2>&1 || { tail -30 "$log" >&2; exit 1; }
emar rcs "$prefix/lib/libharfbuzz.a" "$work/obj/harfbuzz/harfbuzz.o"
mkdir -p "$prefix/include/harfbuzz"
cp "$d"/src/hb.h "$d"/src/hb-*.h "$prefix/include/harfbuzz/"

step fribidi
d=$(srcdir fribidi)
fv=$(sed -n 's/^Version: *\([0-9.]*\).*/\1/p' "$d"/debian/control 2>/dev/null | head -1)
fv=${fv:-$(basename "$d" | sed 's/fribidi-//')}
IFS=. read -r fmaj fmin fmic <<<"$fv"
sed -e "s/@PACKAGE@/fribidi/; s/@PACKAGE_NAME@/GNU FriBidi/; s/@PACKAGE_BUGREPORT@//" \
    -e "s/@FRIBIDI_VERSION@/$fv/; s/@FRIBIDI_MAJOR_VERSION@/$fmaj/; s/@FRIBIDI_MINOR_VERSION@/$fmin/" \
    -e "s/@FRIBIDI_MICRO_VERSION@/${fmic:-0}/; s/@FRIBIDI_INTERFACE_VERSION@/4/g; s/@SIZEOF_INT@/4/" \
    -e "s/@FRIBIDI_MSVC_BUILD_PLACEHOLDER@//" "$d/lib/fribidi-config.h.in" > "$d/lib/fribidi-config.h"
flags=(-I"$d/lib" -DHAVE_STDLIB_H=1 -DHAVE_STRING_H=1 -DHAVE_STRINGS_H=1 -DHAVE_MEMORY_H=1 -DSTDC_HEADERS=1 -DHAVE_STRINGIZE=1 -DFRIBIDI_LIB_STATIC)
archive libfribidi $(ls "$d"/lib/*.c)
mkdir -p "$prefix/include/fribidi"
cp "$d"/lib/fribidi*.h "$prefix/include/fribidi/"

step utf8proc
d=$(srcdir utf8proc)
flags=(-DUTF8PROC_STATIC)
archive libutf8proc "$d/utf8proc.c"
cp "$d/utf8proc.h" "$prefix/include/"

# The satellites need only SDL's headers, which pick their emscripten configuration themselves.
sdl_inc=(-I"$sdl_src/include" -I"$prefix/include")
mkdir -p "$prefix/include/SDL2"

step SDL2_ttf
d=$(srcdir libsdl2-ttf)
flags=("${sdl_inc[@]}" -I"$prefix/include/freetype2" -I"$prefix/include/harfbuzz" -DTTF_USE_HARFBUZZ=1)
archive libSDL2_ttf "$d/SDL_ttf.c"
cp "$d/SDL_ttf.h" "$prefix/include/SDL2/"

step SDL2_image
d=$(srcdir libsdl2-image)
flags=("${sdl_inc[@]}" -I"$d/include" -DLOAD_PNG -DLOAD_SVG -DSAVE_PNG)
archive libSDL2_image $(ls "$d"/src/IMG*.c 2>/dev/null || ls "$d"/IMG*.c)
cp "$(ls "$d"/include/SDL_image.h "$d"/SDL_image.h 2>/dev/null | head -1)" "$prefix/include/SDL2/"

step SDL2_mixer
d=$(srcdir libsdl2-mixer)
flags=("${sdl_inc[@]}" -I"$d/include" -I"$d/src" -I"$d/src/codecs" -DMUSIC_WAV -DMUSIC_OGG -DOGG_USE_STB)
archive libSDL2_mixer $(ls "$d"/src/*.c "$d"/src/codecs/*.c)
cp "$(ls "$d"/include/SDL_mixer.h "$d"/SDL_mixer.h 2>/dev/null | head -1)" "$prefix/include/SDL2/"

step "SQLite (its amalgamation is made with the host's compiler and tclsh)"
d=$(srcdir sqlite3)
(mkdir -p "$work/sqlite-host" && cd "$work/sqlite-host" && "$d/configure" --disable-tcl >/dev/null && make -j"$jobs" sqlite3.c) >>"$log" 2>&1 ||
  { tail -30 "$log" >&2; exit 1; }
flags=(-DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_ENABLE_FTS5=0 -DSQLITE_DEFAULT_WAL_SYNCHRONOUS=1)
archive libsqlite3 "$work/sqlite-host/sqlite3.c"
cp "$work/sqlite-host/sqlite3.h" "$work/sqlite-host/sqlite3ext.h" "$prefix/include/"

step "waiting for SDL2"
wait "$sdl_pid" || { tail -30 "$work/sdl2.log" >&2; exit 1; }
trap - EXIT

printf '%s\n' "${versions[@]}" > "$prefix/versions.txt"
echo "$cflags" > "$prefix/flags.txt"
touch "$prefix/.done"
rm -rf "$work"
echo "web deps: built in $((SECONDS - t0)) s" >&2
echo "$prefix"
