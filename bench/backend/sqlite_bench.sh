#!/usr/bin/env bash
# One memory-backend instance on SQLite under 8 kept-alive clients: login req/s and latency
# percentiles, with the default threads and with 8 (SERVE_ARGS adds options to every run), the
# machine's load average before and after each run, and the server's syscalls per login (strace,
# when present). Run by hand after scripts/bench.sh has built build-bench/.
# Usage: bench/backend/sqlite_bench.sh [BUILD_DIR]   (env: SECONDS_EACH, PLAYERS, SERVE_ARGS)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}
seconds=${SECONDS_EACH:-10}
players=${PLAYERS:-10000}
load=$build/bench/backend/backend_load
backend=$build/server/memory-backend
[ -x "$load" ] && [ -x "$backend" ] || { echo "build first: bash scripts/bench.sh" >&2; exit 1; }

dir=$(mktemp -d)
server=
stop() { [ -z "$server" ] || { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true; }; server=; }
trap 'stop; rm -rf "$dir"' EXIT
start() {
  rm -f "$dir/port"
  # shellcheck disable=SC2086
  "$backend" serve --host 127.0.0.1 --port 0 --port-file "$dir/port" --db "sqlite:$dir/backend.sqlite" --quiet \
    ${SERVE_ARGS:-} "$@" </dev/null >>"$dir/log" 2>&1 &
  server=$!
  until [ -s "$dir/port" ]; do sleep 0.01; done
}
login() { "$load" --port "$(cat "$dir/port")" --mode login --clients 8 --players "$players" "$@"; }

start
login --seconds 5 --warmup 0 >/dev/null  # creates the players
stop
for threads in default 8; do
  if [ "$threads" = default ]; then start; else start --threads "$threads"; fi
  echo "== login, 8 clients, threads: $threads; $(uptime | sed 's/.*load/load/')"
  login --seconds "$seconds"
  echo "   after: $(uptime | sed 's/.*load/load/')"
  stop
done
if command -v strace >/dev/null; then
  start --threads 8
  strace -c -f -q -o "$dir/strace" -p "$server" &
  tracer=$!
  sleep 0.5
  out=$(login --seconds 3 --warmup 0)
  kill -INT "$tracer"; wait "$tracer" || true
  n=$(sed 's/.* requests=\([0-9]*\).*/\1/' <<<"$out")
  echo "== syscalls per login under strace ($n logins)"
  awk -v n="$n" '$NF ~ /^(pwrite64|pread64|fdatasync|fsync|fcntl|futex|sendmsg|recvmsg|epoll_wait)$/ { printf "   %-12s %.2f\n", $NF, $4 / n }' "$dir/strace"
  stop
fi
