#!/usr/bin/env bash
# install-deps.sh [game|all]: installs the Debian packages the project needs. `game` (what
# play.sh asks for): only what building and playing the game takes. `all` (the default, what
# test.sh asks for): that and the server's and the tests' stack (database and cache servers,
# the load balancer, test and benchmark libraries, the asset and cross-build tools). Safe to
# run again: it only calls apt-get when something is missing.
set -euo pipefail
what=${1:-all}
# Building and playing: the game links the embedded game service, so its libraries too.
game=(
  build-essential cmake pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev fonts-dejavu-core
  nlohmann-json3-dev libtweeny-dev libsqlite3-dev libpq-dev
  libcpp-httplib-dev libboost1.81-dev libssl-dev libhiredis-dev libutf8proc-dev zlib1g-dev
  fonts-droid-fallback libjemalloc-dev
  # the game's text: shaping, bidi order, faces for other scripts and colour emoji (to play)
  libharfbuzz-dev libfreetype-dev libfribidi-dev fonts-noto-core fonts-noto-color-emoji
  # spoken announcements for a player who cannot see the screen (the speech service is optional)
  libspeechd-dev
)
# The servers the tests start, the test and benchmark libraries, the asset tools, the clang and
# browser builds' tools. New packages that only tests, benchmarks or tools need go here.
test=(
  git sqlite3 postgresql openssl redis-server haproxy
  libgtest-dev libgmock-dev libbenchmark-dev googletest
  sox librsvg2-bin xvfb python3
  clang libc++-dev libc++abi-dev dpkg-dev debian-archive-keyring libbrotli-dev
  emscripten chromium tcl fonttools
)
case "$what" in
  game) packages=("${game[@]}") ;;
  all) packages=("${game[@]}" "${test[@]}") ;;
  *) echo "usage: install-deps.sh [game|all]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
