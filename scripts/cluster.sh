#!/usr/bin/env bash
# A private multi-instance set-up on loopback: a PostgreSQL server, a Redis server and its read
# replicas, N memory-backend instances sharing them and HAProxy in front.
#
#   scripts/cluster.sh start [N]        starts everything (N instances, default 4) and prints the
#                                       balancer's URL; settings go to $DIR/cluster.env
#   scripts/cluster.sh stop             stops everything and removes $DIR
#   scripts/cluster.sh status           what runs
#   scripts/cluster.sh kill-instance I  kills instance I (1..N) at once (SIGKILL), as a crash would
#   scripts/cluster.sh start-instance I starts instance I again
#   scripts/cluster.sh restart-redis    kills the primary Redis and starts it again, empty (the
#                                       instances fill it again, the replicas sync with it)
#
# Environment: MEMORY_CLUSTER_DIR (default ${TMPDIR:-/tmp}/memory-cluster), MEMORY_BACKEND (the
# binary; default build/server/memory-backend), MEMORY_CLUSTER_PORT (the balancer's port; default
# a free one), MEMORY_CLUSTER_FAST=1 (PostgreSQL without fsync, for tests), MEMORY_CLUSTER_RANKS
# (extra settings after "?" in the rank store's URL, e.g. upkeep-ms=200&lag-ms=500),
# MEMORY_CLUSTER_REPLICAS (read replicas of Redis for the leaderboard windows; default 3),
# MEMORY_CLUSTER_ARGS (more arguments for every instance, after "--threads T --db-connections T"
# with T twice the cores; e.g. "--threads 16"),
# MEMORY_CLUSTER_PG_ARGS (more PostgreSQL settings, e.g. "-c log_min_duration_statement=50"),
# MEMORY_CLUSTER_WEB_ROOT (the built browser page every instance serves at /, so the balancer's
# one URL gives the game and its backend; default build-web/ when it holds an index.html, "" for
# none).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${MEMORY_CLUSTER_DIR:-${TMPDIR:-/tmp}/memory-cluster}
bin=${MEMORY_BACKEND:-$root/build/server/memory-backend}
env_file=$dir/cluster.env

die() { echo "cluster: $*" >&2; exit 1; }

as_postgres() {
  if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

# A port nothing listens on (checked by connecting), from a range the kernel does not hand out.
free_port() {
  local p
  for _ in $(seq 200); do
    p=$((20000 + RANDOM % 12000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then echo "$p"; return; fi
  done
  die "no free port found"
}

# Waits until GET /health on the port answers 200.
wait_healthy() {
  local port=$1 pid=$2
  for _ in $(seq 300); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port" && printf 'GET /health HTTP/1.0\r\n\r\n' >&3 && head -c 12 <&3 | grep -q 200) 2>/dev/null; then
      return 0
    fi
    running "$pid" || return 1
    sleep 0.05
  done
  return 1
}

# Waits until the Redis on the socket answers.
wait_redis() {
  for _ in $(seq 100); do
    redis-cli -s "$1" ping >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  die "Redis did not start (see $2)"
}

# The primary listens on TCP too: replicas replicate over TCP only. It sends them its data at
# once (no waiting for more replicas to join a transfer).
start_redis() {
  redis-server --port "$REDIS_PORT" --bind 127.0.0.1 --unixsocket "$dir/redis.sock" --unixsocketperm 700 \
    --save "" --appendonly no --repl-diskless-sync-delay 0 --daemonize yes \
    --pidfile "$dir/redis.pid" --logfile "$dir/redis.log" --dir "$dir" >/dev/null
  wait_redis "$dir/redis.sock" "$dir/redis.log"
}

# Replica I on a Unix socket only. While its link to the primary is down it refuses reads
# (the instances then read from the primary) instead of serving what may be stale.
start_replica() {
  local r=$dir/replica$1
  mkdir -p "$r"
  redis-server --port 0 --unixsocket "$r/redis.sock" --unixsocketperm 700 \
    --replicaof 127.0.0.1 "$REDIS_PORT" --replica-serve-stale-data no --repl-diskless-load on-empty-db \
    --save "" --appendonly no --daemonize yes \
    --pidfile "$r/redis.pid" --logfile "$r/redis.log" --dir "$r" >/dev/null
  wait_redis "$r/redis.sock" "$r/redis.log"
}

start_instance() {
  local i=$1 port_var="INSTANCE_PORT_$1"
  local port=${!port_var}
  local extra=()
  # Behind the balancer every connection comes from 127.0.0.1: trust its forwarded addresses.
  if "$bin" --help 2>&1 | grep -q -- --trusted-proxy; then extra+=(--trusted-proxy 127.0.0.1/32); fi
  # Requests wait on PostgreSQL and Redis in the thread that runs them: twice as many threads
  # (and connections) as cores keep the cores busy (a tenth to a fifth more logins and "Score"
  # submissions per second than one per core, bench/backend/RESULTS.md).
  extra+=(--threads "$INSTANCE_THREADS" --db-connections "$INSTANCE_THREADS")
  [ -z "${WEB_ROOT:-}" ] || extra+=(--web-root "$WEB_ROOT")
  # shellcheck disable=SC2206
  extra+=(${MEMORY_CLUSTER_ARGS:-})
  nohup "$bin" serve --host 127.0.0.1 --port "$port" --db "$DB_URL" --ranks "$RANKS_URL" --quiet "${extra[@]}" \
    </dev/null >"$dir/backend$i.log" 2>&1 &
  echo $! >"$dir/backend$i.pid"
  wait_healthy "$port" "$(cat "$dir/backend$i.pid")" || die "instance $i did not start (see $dir/backend$i.log)"
}

# True while the process runs (a zombie that is not reaped yet counts as gone).
running() { kill -0 "$1" 2>/dev/null && ! grep -q '^[0-9]* (.*) Z' "/proc/$1/stat" 2>/dev/null; }
pid_alive() { [ -f "$1" ] && running "$(cat "$1")"; }

cmd_start() {
  local n=${1:-4} replicas=${MEMORY_CLUSTER_REPLICAS:-3}
  [[ "$n" =~ ^[1-9][0-9]?$ ]] || die "N must be 1 to 99"
  [[ "$replicas" =~ ^[0-9]$ ]] || die "MEMORY_CLUSTER_REPLICAS must be 0 to 9"
  [ -x "$bin" ] || die "no memory-backend at $bin (build it: bash scripts/build.sh build)"
  [ ! -e "$env_file" ] || die "already started in $dir (scripts/cluster.sh stop first)"
  local pgbin
  pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
  [ -n "$pgbin" ] || die "PostgreSQL is not installed (scripts/install-deps.sh)"
  command -v redis-server >/dev/null || die "redis-server is not installed (scripts/install-deps.sh)"
  command -v haproxy >/dev/null || die "haproxy is not installed (scripts/install-deps.sh)"
  mkdir -p "$dir/pg"
  chmod 755 "$dir"
  [ "$(id -u)" -ne 0 ] || chown postgres: "$dir/pg"
  chmod 700 "$dir/pg"

  PG_PORT=$(free_port)
  REDIS_PORT=$(free_port)
  BALANCER_PORT=${MEMORY_CLUSTER_PORT:-$(free_port)}
  local web=""
  [ ! -f "$root/build-web/index.html" ] || web=$root/build-web
  web=${MEMORY_CLUSTER_WEB_ROOT-$web}
  [ -z "$web" ] || [ -d "$web" ] || die "MEMORY_CLUSTER_WEB_ROOT $web is not a folder"
  [ -z "$web" ] || web=$(cd "$web" && pwd)
  as_postgres "$pgbin/initdb" -D "$dir/pg" -A trust -U postgres -E UTF8 --locale=C --no-sync >/dev/null
  # Room for every instance's pool, the million-player tables in memory, and checkpoints spaced
  # out (each first write of a page after one logs the whole page).
  local threads=$((2 * $(nproc)))
  local pgopts="-p $PG_PORT -k $dir/pg -c listen_addresses=127.0.0.1"
  pgopts+=" -c max_connections=$((n * threads > 280 ? n * threads + 20 : 300))"
  pgopts+=" -c shared_buffers=512MB -c max_wal_size=4GB"
  # A new cluster has no used WAL files to recycle: filling each new 16 MB one with zeroes, under
  # the WAL lock, held every commit behind it for tens of milliseconds (the p99 of logins at
  # 10,000/s: 29 ms with, 3 ms without). Only the file's last byte is written instead; each
  # commit still waits for its flush.
  pgopts+=" -c wal_init_zero=off"
  [ "${MEMORY_CLUSTER_FAST:-0}" != 1 ] || pgopts+=" -c fsync=off -c synchronous_commit=off -c full_page_writes=off"
  pgopts+=" ${MEMORY_CLUSTER_PG_ARGS:-}"
  as_postgres "$pgbin/pg_ctl" -D "$dir/pg" -l "$dir/pg/log" -w -t 30 -o "$pgopts" start >/dev/null \
    || die "PostgreSQL did not start (see $dir/pg/log)"
  echo "$pgbin" >"$dir/pgbin"
  # The instances reach PostgreSQL and Redis through Unix sockets: on one machine they cost far
  # less CPU per round trip than loopback TCP (both servers still listen on TCP too).
  DB_URL="postgres:host=$dir/pg port=$PG_PORT user=postgres dbname=postgres"
  local query=()
  for r in $(seq "$replicas"); do query+=("replica=redis+unix://$dir/replica$r/redis.sock"); done
  [ -z "${MEMORY_CLUSTER_RANKS:-}" ] || query+=("$MEMORY_CLUSTER_RANKS")
  RANKS_URL="redis+unix://$dir/redis.sock$( (IFS='&'; [ ${#query[@]} -eq 0 ] || echo "?${query[*]}") )"
  start_redis
  for r in $(seq "$replicas"); do start_replica "$r"; done

  # The first instance applies the game's built-in title configuration to the empty database.
  {
    echo "INSTANCES=$n"
    echo "INSTANCE_THREADS=$threads"
    echo "PG_PORT=$PG_PORT"
    echo "REDIS_PORT=$REDIS_PORT"
    echo "REDIS_SOCKET=$dir/redis.sock"
    echo "REPLICAS=$replicas"
    for r in $(seq "$replicas"); do echo "REPLICA_SOCKET_$r=$dir/replica$r/redis.sock"; done
    echo "BALANCER_PORT=$BALANCER_PORT"
    echo "DB_URL='$DB_URL'"
    echo "RANKS_URL='$RANKS_URL'"
    echo "WEB_ROOT='$web'"
    for i in $(seq "$n"); do echo "INSTANCE_PORT_$i=$(free_port)"; done
  } >"$env_file"
  # shellcheck disable=SC1090
  source "$env_file"

  {
    cat <<EOF
global
  maxconn 8000
  nbthread 4
defaults
  mode http
  timeout connect 500ms
  timeout client 60s
  timeout server 60s
  timeout http-keep-alive 60s
  retries 3
  option redispatch
  option forwardfor
frontend api
  bind 127.0.0.1:$BALANCER_PORT
  default_backend instances
backend instances
  # A player's requests go to one instance (by their ticket; logins, without one, in turn), which
  # reads their leaderboard windows from the primary Redis right after they changed a value.
  balance hdr(Authorization)
  option httpchk GET /health
  default-server inter 300ms fall 2 rise 1 maxconn 512
EOF
    for i in $(seq "$n"); do
      local port_var="INSTANCE_PORT_$i"
      echo "  server backend$i 127.0.0.1:${!port_var} check"
    done
  } >"$dir/haproxy.cfg"

  start_instance 1  # the first one fills Redis from storage
  local starters=()
  for i in $(seq 2 "$n"); do
    start_instance "$i" &
    starters+=($!)
  done
  for p in "${starters[@]}"; do wait "$p" || die "an instance did not start"; done
  haproxy -f "$dir/haproxy.cfg" -D -p "$dir/haproxy.pid" || die "HAProxy did not start"
  wait_healthy "$BALANCER_PORT" "$(head -1 "$dir/haproxy.pid")" || die "the balancer does not answer"
  echo "balancer: http://127.0.0.1:$BALANCER_PORT  ($n instances; settings in $env_file)"
  [ -z "${WEB_ROOT:-}" ] || echo "the game: http://127.0.0.1:$BALANCER_PORT/  (from $WEB_ROOT)"
}

load_env() {
  [ -f "$env_file" ] || die "not started (no $env_file)"
  # shellcheck disable=SC1090
  source "$env_file"
}

instance_arg() {
  [[ "${1:-}" =~ ^[0-9]+$ ]] && [ "$1" -ge 1 ] && [ "$1" -le "$INSTANCES" ] || die "instance must be 1 to $INSTANCES"
}

cmd_stop() {
  [ -d "$dir" ] || return 0
  if [ -f "$dir/haproxy.pid" ]; then xargs -r kill <"$dir/haproxy.pid" 2>/dev/null || true; fi
  for f in "$dir"/backend*.pid; do
    [ -f "$f" ] || continue
    kill "$(cat "$f")" 2>/dev/null || true
  done
  for f in "$dir"/redis.pid "$dir"/replica*/redis.pid; do
    if [ -f "$f" ]; then kill "$(cat "$f")" 2>/dev/null || true; fi
  done
  if [ -f "$dir/pgbin" ]; then as_postgres "$(cat "$dir/pgbin")/pg_ctl" -D "$dir/pg" -m fast -w stop >/dev/null 2>&1 || true; fi
  for f in "$dir"/backend*.pid; do
    [ -f "$f" ] || continue
    for _ in $(seq 100); do running "$(cat "$f")" || break; sleep 0.05; done
  done
  rm -rf "$dir"
}

cmd_status() {
  load_env
  echo "balancer  http://127.0.0.1:$BALANCER_PORT $(pid_alive "$dir/haproxy.pid" && echo up || echo down)"
  echo "postgres  127.0.0.1:$PG_PORT"
  echo "redis     127.0.0.1:$REDIS_PORT $(pid_alive "$dir/redis.pid" && echo up || echo down)"
  for r in $(seq "${REPLICAS:-0}"); do
    echo "replica$r  $dir/replica$r/redis.sock $(pid_alive "$dir/replica$r/redis.pid" && echo up || echo down)"
  done
  for i in $(seq "$INSTANCES"); do
    local port_var="INSTANCE_PORT_$i"
    echo "backend$i  127.0.0.1:${!port_var} $(pid_alive "$dir/backend$i.pid" && echo up || echo down)"
  done
}

case "${1:-}" in
  start) shift; cmd_start "$@" ;;
  stop) cmd_stop ;;
  status) cmd_status ;;
  kill-instance)
    load_env; instance_arg "${2:-}"
    pid=$(cat "$dir/backend$2.pid"); kill -9 "$pid" 2>/dev/null || true
    while running "$pid"; do sleep 0.02; done ;;
  start-instance)
    load_env; instance_arg "${2:-}"
    pid_alive "$dir/backend$2.pid" && die "instance $2 runs already"
    start_instance "$2" ;;
  restart-redis)
    load_env
    pid=$(cat "$dir/redis.pid"); kill -9 "$pid" 2>/dev/null || true
    while running "$pid"; do sleep 0.02; done
    start_redis ;;
  *) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
esac
