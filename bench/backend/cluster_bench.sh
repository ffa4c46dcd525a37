#!/usr/bin/env bash
# Multi-instance benchmarks, run by hand (after scripts/bench.sh has built build-bench/):
#  - through HAProxy with N instances (default 4) on durable PostgreSQL and Redis, CLIENTS
#    concurrent clients (default 256): login, verified game submission (a signed deal's move log,
#    replayed by the server; a bare "Score" submission, MODES=score, is refused by a server that
#    verifies games: it measures the refusal) and leaderboard-around on a board of PLAYERS
#    players (default 1,000,000): the highest req/s (closed-loop), then the latency percentiles
#    when the clients send at the goal rates (10,000, 20,000 and 30,000/s);
#  - the CPU per request of the servers, each Redis (the primary and each read replica), HAProxy,
#    PostgreSQL and the load client itself, and the same for a bare GET /health (the HTTP
#    handling alone);
#  - the start-up time of an instance with the ranks already in Redis;
#  - one instance on SQLite with 8 clients: login req/s and p999.
# Usage: bench/backend/cluster_bench.sh [BUILD_DIR]   (env: INSTANCES, CLIENTS, PLAYERS, SECONDS_EACH,
#   MODES: which runs, default "login game around health sqlite"; MEMORY_CLUSTER_REPLICAS: read
#   replicas of Redis, default cluster.sh's)
# Figures measured with it: bench/backend/RESULTS.md.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench}
instances=${INSTANCES:-4}
clients=${CLIENTS:-256}
players=${PLAYERS:-1000000}
seconds=${SECONDS_EACH:-10}
modes=" ${MODES:-login game around health sqlite} "
load=$build/bench/backend/backend_load
export MEMORY_BACKEND=$build/server/memory-backend
export MEMORY_CLUSTER_DIR=${TMPDIR:-/tmp}/memory-cluster-bench
[ -x "$load" ] && [ -x "$MEMORY_BACKEND" ] || { echo "build first: bash scripts/bench.sh" >&2; exit 1; }

# user + system, in clock ticks (0 for a process that is gone)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
sum_ticks() { local t=0; for p in "$@"; do t=$((t + $(cpu_ticks "$p"))); done; echo "$t"; }
now_ns() { date +%s%N; }

"$root/scripts/cluster.sh" stop
"$root/scripts/cluster.sh" start "$instances"
# shellcheck disable=SC1091
source "$MEMORY_CLUSTER_DIR/cluster.env"
psql_() { psql -q -h 127.0.0.1 -p "$PG_PORT" -U postgres -d postgres -v ON_ERROR_STOP=1 "$@"; }

echo "== seeding $players players with a HighScore each"
t0=$(now_ns)
psql_ <<SQL
INSERT INTO accounts (account_id, custom_hash, display_name, created_ms, last_login_ms)
  SELECT upper(lpad(to_hex(g), 16, '0')), encode(sha256(('bench-' || g)::bytea), 'hex'), 'Player' || g, 0, 0
  FROM generate_series(0, $players - 1) g;
INSERT INTO balances (account, code, balance) SELECT id, 'CN', 1000 FROM accounts;
INSERT INTO statistics (account, name, value, version, change_seq)
  SELECT id, 'HighScore', (random() * 1000000)::int, 1, id FROM accounts;
SELECT setval('stat_arrival', (SELECT max(change_seq) FROM statistics) + 1, false);
UPDATE stat_clock SET seq = (SELECT max(change_seq) FROM statistics);
SQL
echo "seeded in $(( ($(now_ns) - t0) / 1000000 )) ms"
t0=$(now_ns)
# The instances' upkeep may be catching up the seeded changes meanwhile (it holds the lock).
until "$MEMORY_BACKEND" admin --db "$DB_URL" --ranks "$RANKS_URL" rebuild-ranks 2>"$MEMORY_CLUSTER_DIR/rebuild.err"; do
  grep -q "try again later" "$MEMORY_CLUSTER_DIR/rebuild.err" || { cat "$MEMORY_CLUSTER_DIR/rebuild.err" >&2; exit 1; }
  sleep 1
done
echo "Redis filled from storage in $(( ($(now_ns) - t0) / 1000000 )) ms"
# What follows a bulk load: without it autovacuum works through the new tables during the runs.
psql_ -c "VACUUM ANALYZE"
psql_ -c "CHECKPOINT"

echo "== start-up of an instance with the ranks in Redis ($players players)"
"$root/scripts/cluster.sh" kill-instance 1
port=$INSTANCE_PORT_1
t0=$(now_ns)
nohup "$MEMORY_BACKEND" serve --host 127.0.0.1 --port "$port" --db "$DB_URL" --ranks "$RANKS_URL" --quiet \
  --trusted-proxy 127.0.0.1/32 --threads "$INSTANCE_THREADS" --db-connections "$INSTANCE_THREADS" </dev/null >"$MEMORY_CLUSTER_DIR/backend1.log" 2>&1 &
echo $! >"$MEMORY_CLUSTER_DIR/backend1.pid"
until (exec 3<>"/dev/tcp/127.0.0.1/$port" && printf 'GET /health HTTP/1.0\r\n\r\n' >&3 && head -c 12 <&3 | grep -q 200) 2>/dev/null; do
  sleep 0.002
done
echo "start-up to first answer: $(( ($(now_ns) - t0) / 1000000 )) ms"
sleep 1  # HAProxy's health check takes it back

pids=()
for i in $(seq "$instances"); do pids+=("$(cat "$MEMORY_CLUSTER_DIR/backend$i.pid")"); done
redis_pids=("$(cat "$MEMORY_CLUSTER_DIR/redis.pid")")
redis_names=(primary)
for r in $(seq "${REPLICAS:-0}"); do
  redis_pids+=("$(cat "$MEMORY_CLUSTER_DIR/replica$r/redis.pid")")
  redis_names+=("replica$r")
done
mapfile -t haproxy_pids <"$MEMORY_CLUSTER_DIR/haproxy.pid"
# CPU per request of each process in the path (the load client's own too: it must not be what
# limits the figures), from clock ticks before and after a run, over every request the client
# sent once it was set up (warm-up included; the logins of the score and around modes too). PostgreSQL's backends may start during a run: all of theirs counts.
declare -A pg_before
pg_snapshot() { pg_before=(); for p in $(pgrep -u postgres postgres); do pg_before[$p]=$(cpu_ticks "$p"); done; }
pg_since() { local t=0; for p in $(pgrep -u postgres postgres); do t=$((t + $(cpu_ticks "$p") - ${pg_before[$p]:-0})); done; echo "$t"; }
run() {
  local mode=$1 n=$2 rate=${3:-0} before_s before_h out before_r=() ready=$MEMORY_CLUSTER_DIR/load.ready
  snapshot() {
    pg_snapshot
    before_s=$(sum_ticks "${pids[@]}")
    before_r=()
    for p in "${redis_pids[@]}"; do before_r+=("$(cpu_ticks "$p")"); done
    before_h=$(sum_ticks "${haproxy_pids[@]}")
  }
  snapshot
  rm -f "$ready"
  "$load" --port "$BALANCER_PORT" --mode "$mode" --clients "$n" --seconds "$seconds" --players "$players" \
    --rate "$rate" --ready-file "$ready" >"$MEMORY_CLUSTER_DIR/load.out" &
  local load_pid=$! load_ticks=0 load_at_ready=0 t set_up=0
  while kill -0 "$load_pid" 2>/dev/null; do  # the client's ticks, read until it ends
    t=$(cpu_ticks "$load_pid")
    [ "$t" -eq 0 ] || load_ticks=$t
    # The set-up (the game mode's logins, batches and simulated games) is left out of the CPU.
    if [ "$set_up" = 0 ] && [ -e "$ready" ]; then
      snapshot
      load_at_ready=$load_ticks
      set_up=1
    fi
    sleep 0.1
  done
  wait "$load_pid"
  load_ticks=$((load_ticks - load_at_ready))
  out=$(cat "$MEMORY_CLUSTER_DIR/load.out")
  local server=$(( $(sum_ticks "${pids[@]}") - before_s ))
  local haproxy=$(( $(sum_ticks "${haproxy_pids[@]}") - before_h )) pg
  pg=$(pg_since)
  local requests setup
  requests=$(sed 's/.* all_requests=\([0-9]*\).*/\1/' <<<"$out")
  setup=$(sed 's/.* setup_requests=\([0-9]*\).*/\1/' <<<"$out")
  [ "$set_up" = 0 ] || requests=$((requests - setup))
  requests=$(( requests > 0 ? requests : 1 ))
  local redis="" i
  for i in "${!redis_pids[@]}"; do
    redis+=" redis_${redis_names[$i]}=$(( ($(cpu_ticks "${redis_pids[$i]}") - before_r[i]) * 10000 / requests ))"
  done
  echo "$out"
  echo "  cpu_us_per_req: server=$(( server * 10000 / requests ))$redis" \
       "haproxy=$(( haproxy * 10000 / requests )) postgres=$(( pg * 10000 / requests ))" \
       "load_client=$(( load_ticks * 10000 / requests ))  (load average $(cut -d' ' -f1-3 /proc/loadavg))"
}

echo "== through HAProxy, $instances instances, durable PostgreSQL, Redis ranks (${REPLICAS:-0} read replicas), $clients clients" \
  "(load average before: $(cut -d' ' -f1-3 /proc/loadavg); each run adds its own)"
for mode in login score game around health; do
  [[ "$modes" != *" $mode "* ]] || run "$mode" "$clients"
done
echo "== the same, paced at the goal rates (latency from when each request was due)"
for paced in login:10000 score:20000 game:20000 around:30000; do
  [[ "$modes" != *" ${paced%%:*} "* ]] || run "${paced%%:*}" "$clients" "${paced#*:}"
done
"$root/scripts/cluster.sh" stop
[[ "$modes" == *" sqlite "* ]] || exit 0

echo "== one instance on SQLite, 8 clients"
dir=$(mktemp -d)
"$MEMORY_BACKEND" serve --host 127.0.0.1 --port 0 --port-file "$dir/port" --db "sqlite:$dir/backend.sqlite" --quiet \
  </dev/null >"$dir/log" 2>&1 &
server=$!
until [ -s "$dir/port" ]; do sleep 0.01; done
"$load" --port "$(cat "$dir/port")" --mode login --clients 8 --seconds 3 --warmup 0 --players 10000 >/dev/null  # creates them
"$load" --port "$(cat "$dir/port")" --mode login --clients 8 --seconds "$seconds" --players 10000
kill "$server"
wait "$server" || true
rm -rf "$dir"
