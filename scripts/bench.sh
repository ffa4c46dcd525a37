#!/usr/bin/env bash
# Builds a release tree in build-bench/ and runs every benchmark (bench/), printing their reports.
# Extra arguments go to each benchmark binary (for example --benchmark_filter=Deal). Last, the
# real app in a window under Xvfb and headless over 2,000 games (bench/app/app_bench.py, about
# ten minutes; BENCH_APP=0 skips it, BENCH_APP=quick shortens it).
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
case "${BENCH_APP:-1}" in
  0) ;;
  quick) echo "== app_bench (quick)"; python3 "$root/bench/app/app_bench.py" "$dir/app/memory-game" --quick ;;
  *) echo "== app_bench"; python3 "$root/bench/app/app_bench.py" "$dir/app/memory-game" ;;
esac
