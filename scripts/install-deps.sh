#!/usr/bin/env bash
# Installs the Debian packages the project builds, tests and runs with. Safe to run again:
# it only calls apt-get when something is missing.
set -euo pipefail
packages=(
  build-essential cmake pkg-config git
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev fonts-dejavu-core
  nlohmann-json3-dev libtweeny-dev libsqlite3-dev sqlite3 libpq-dev postgresql
  libcpp-httplib-dev libboost1.81-dev libssl-dev openssl
  libhiredis-dev redis-server haproxy fonts-droid-fallback libjemalloc-dev libutf8proc-dev
  # the game's text: shaping, bidi order, faces for other scripts and colour emoji (to play)
  libharfbuzz-dev libfreetype-dev libfribidi-dev fonts-noto-core fonts-noto-color-emoji
  libgtest-dev libgmock-dev libbenchmark-dev
  sox librsvg2-bin xvfb python3
  clang libc++-dev libc++abi-dev googletest dpkg-dev debian-archive-keyring zlib1g-dev libbrotli-dev
)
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
