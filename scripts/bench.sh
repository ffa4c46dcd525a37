#!/usr/bin/env bash
# Builds a release tree in build-bench/ and runs every benchmark (bench/), printing their reports.
# Extra arguments go to each benchmark binary (for example --benchmark_filter=Deal).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$root/build-bench
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$dir" -DCMAKE_BUILD_TYPE=Release -DMEMORY_BUILD_TESTS=OFF
for b in "$dir"/bench/*/bench_* "$dir"/bench/*/*_bench; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
