#!/usr/bin/env bash
# test-web.sh [BUILD_DIR]: the browser part of the test command. Builds the page
# (scripts/build-web.sh; its libraries are cached after the first run), installs the test driver
# from tests/web/package-lock.json, and runs tests/web/run.mjs in Debian's chromium against the
# memory-backend of BUILD_DIR (default build/) serving the page.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$(cd "${1:-$root/build}" && pwd)
t0=$SECONDS
"$root/scripts/build-web.sh" "$root/build-web"
built=$SECONDS
cd "$root/tests/web"
# npm ci only when the lock file changed since the last install.
if ! cmp -s package-lock.json node_modules/.installed-lock.json 2>/dev/null; then
  npm ci --no-audit --no-fund --loglevel=error
  cp package-lock.json node_modules/.installed-lock.json
fi
node run.mjs --backend "$dir/server/memory-backend" --web-root "$root/build-web"
echo "web part: $((SECONDS - t0)) s (page build $((built - t0)) s, browser tests $((SECONDS - built)) s)"
