#!/usr/bin/env bash
# Installs what is missing, builds everything, and runs every test (unit, service and whole-app
# scenarios). Set MEMORY_SANITIZE=1 for an AddressSanitizer + UBSan build in build-asan/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
if [ "${MEMORY_SANITIZE:-0}" = 1 ]; then
  dir=$root/build-asan
  "$root/scripts/build.sh" "$dir" -DMEMORY_SANITIZE=ON -DMEMORY_BUILD_BENCH=OFF
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
else
  dir=$root/build
  "$root/scripts/build.sh" "$dir"
fi
cd "$dir"
ctest --output-on-failure -j"$(nproc)" --timeout 300
