#!/usr/bin/env bash
# Installs what is missing, builds only the game (not the tests and benchmarks), and starts it
# in a window (headless when there is no display). Extra arguments go to memory-game. Install
# and build output goes to standard error, so standard output carries only the game's own
# lines (STATE, help).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" >&2
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
cmake --build "$root/build" -j"$(nproc)" --target memory-game >&2
args=("$@")
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [[ " ${args[*]} " != *" --headless "* ]]; then
  echo "No display here: play in a virtual one (xvfb-run -s '-screen 0 600x1000x24' bash scripts/play.sh, watched with x11vnc and a VNC viewer), or headless through the script (commands on standard input or --script FILE; 'help' lists them)." >&2
  args=(--headless "${args[@]}")
fi
exec "$root/build/app/memory-game" "${args[@]}"
