#!/usr/bin/env bash
# Installs what the game needs that is missing (not the server's and tests' stack, which
# test.sh installs), builds only the game (not the tests and benchmarks), and starts it
# in a window (headless when there is no display). Extra arguments go to memory-game. Install
# and build output goes to standard error, so standard output carries only the game's own
# lines (STATE, help).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" game >&2
# A first configure leaves the tests and benchmarks out (their libraries may not be there);
# build.sh turns them on again.
configure=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
[ -f "$root/build/CMakeCache.txt" ] || configure+=(-DMEMORY_BUILD_TESTS=OFF -DMEMORY_BUILD_BENCH=OFF)
cmake -S "$root" -B "$root/build" "${configure[@]}" >&2
cmake --build "$root/build" -j"$(nproc)" --target memory-game >&2
args=("$@")
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [[ " ${args[*]} " != *" --headless "* ]]; then
  # Name only what this machine has.
  hint="No display here: playing headless through the script (commands on standard input or --script FILE; 'help' lists them)."
  if command -v xvfb-run >/dev/null; then
    hint+=" For a window, play in a virtual display: xvfb-run -s '-screen 0 600x1000x24' bash scripts/play.sh"
    command -v x11vnc >/dev/null && hint+=", watched with x11vnc and a VNC viewer"
    hint+="."
  else
    hint+=" For a window, a virtual display works: sudo apt-get install xvfb, then xvfb-run -s '-screen 0 600x1000x24' bash scripts/play.sh."
  fi
  echo "$hint" >&2
  args=(--headless "${args[@]}")
fi
exec "$root/build/app/memory-game" "${args[@]}"
