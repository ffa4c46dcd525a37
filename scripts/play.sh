#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game in a window (headless when there is no
# display). Extra arguments go to memory-game.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"
args=("$@")
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [[ " ${args[*]} " != *" --headless "* ]]; then
  echo "no display found: running headless (pass --script FILE to drive it)"
  args=(--headless "${args[@]}")
fi
exec "$root/build/app/memory-game" "${args[@]}"
