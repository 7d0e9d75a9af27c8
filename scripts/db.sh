#!/usr/bin/env bash
# A private MariaDB instance (own data folder, socket, pid file and loopback port),
# never the system's instance.
#   scripts/db.sh start|stop|status|env
# KYV_DB_INSTANCE selects the instance:
#   test (default)  port 3307, a fresh data folder at every start, removed at stop;
#                   in memory (/dev/shm) when it can be, as the tests create and drop
#                   a database each;
#   run             port 3309, kept between runs (scripts/run.sh).
# Start writes an env file (KYV_DB_HOST, KYV_DB_PORT, KYV_DB_SOCKET, KYV_DB_USER,
# KYV_DB_PASSWORD, KYV_DB_ROOT_PASSWORD); `env` prints its path.
# KYV_DB_ROOT_PASSWORD, when set at the first start, becomes root's password.
set -euo pipefail

INSTANCE="${KYV_DB_INSTANCE:-test}"
case "$INSTANCE" in
  test) SCRATCH="${TMPDIR:-/tmp}"; [[ -d /dev/shm && -w /dev/shm ]] && SCRATCH=/dev/shm
        PORT="${KYV_DB_PORT:-3307}"; BASE="${KYV_DB_BASE:-$SCRATCH/kyv-mariadb-test-$(id -u)}"; KEEP=0 ;;
  run)  PORT="${KYV_DB_PORT:-3309}"; BASE="${KYV_DB_BASE:-${XDG_DATA_HOME:-$HOME/.local/share}/kyv/mariadb}"; KEEP=1 ;;
  *) echo "unknown KYV_DB_INSTANCE '$INSTANCE' (test or run)" >&2; exit 2 ;;
esac

DATADIR="$BASE/data"
SOCK="$BASE/mysqld.sock"
PIDFILE="$BASE/mysqld.pid"
LOG="$BASE/mysqld.log"
# A server that starts removes every #sql* file of its temporary folder: another server's
# live temporary tables among them, were the folder shared (the default /tmp).
TMPDIR_SERVIDOR="$BASE/tmp"
ENVFILE="$BASE/env.sh"
USER_NAME="kyv"
RUN_AS="$(id -un)"

ROOTPW=""
[[ -f "$ENVFILE" ]] && ROOTPW="$(. "$ENVFILE"; echo "${KYV_DB_ROOT_PASSWORD:-}")"
client() { mariadb --no-defaults --protocol=socket -S "$SOCK" -uroot ${ROOTPW:+-p"$ROOTPW"} "$@"; }
alive()  { [[ -f "$PIDFILE" ]] && kill -0 "$(cat "$PIDFILE")" 2>/dev/null; }
newpass() { head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20; }

do_stop() {
  if alive; then
    local pid; pid="$(cat "$PIDFILE")"
    kill -TERM "$pid"
    for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && kill -KILL "$pid" || true
    echo "stopped mariadb ($INSTANCE) pid $pid"
  else
    echo "mariadb ($INSTANCE) is not running"
  fi
  [[ $KEEP -eq 1 ]] || rm -rf "$BASE"
}

launch() {
  local server; server="$(command -v mariadbd || command -v mysqld)"
  setsid nohup "$server" --no-defaults --user="$RUN_AS" \
    --datadir="$DATADIR" --tmpdir="$TMPDIR_SERVIDOR" --socket="$SOCK" --pid-file="$PIDFILE" --log-error="$LOG" \
    --port="$PORT" --bind-address=127.0.0.1 --skip-name-resolve \
    --character-set-server=utf8mb4 --collation-server=utf8mb4_unicode_ci \
    --innodb-buffer-pool-size=256M --innodb-flush-log-at-trx-commit=2 \
    --max-connections=400 --log-bin-trust-function-creators=1 \
    </dev/null >>"$LOG" 2>&1 &
  local launched=$!
  for _ in $(seq 1 300); do
    client -e 'SELECT 1' </dev/null >/dev/null 2>&1 && return 0
    kill -0 "$launched" 2>/dev/null || break
    sleep 0.1
  done
  echo "mariadb did not come up; last log lines:" >&2
  tail -n 30 "$LOG" >&2 || true
  exit 1
}

do_start() {
  command -v mariadbd >/dev/null || command -v mysqld >/dev/null \
    || { echo "mariadb-server is not installed (scripts/setup-deps.sh)" >&2; exit 1; }
  if alive && client -e 'SELECT 1' </dev/null >/dev/null 2>&1; then
    echo "mariadb ($INSTANCE) already running, pid $(cat "$PIDFILE")"
    return
  fi
  local fresh=0
  if [[ $KEEP -eq 0 || ! -f "$ENVFILE" || ! -d "$DATADIR/mysql" ]]; then
    rm -rf "$BASE"; fresh=1; ROOTPW=""
  fi
  mkdir -p "$DATADIR" "$TMPDIR_SERVIDOR"; chmod 700 "$BASE"
  if (exec 3<>"/dev/tcp/127.0.0.1/$PORT") 2>/dev/null; then
    echo "port $PORT on 127.0.0.1 is already in use" >&2; exit 1
  fi
  if [[ $fresh -eq 1 ]]; then
    mariadb-install-db --no-defaults --datadir="$DATADIR" --tmpdir="$TMPDIR_SERVIDOR" --user="$RUN_AS" \
      --auth-root-authentication-method=normal --skip-test-db --skip-name-resolve \
      >"$BASE/install-db.log" 2>&1 </dev/null || { cat "$BASE/install-db.log" >&2; exit 1; }
  fi
  launch
  if [[ $fresh -eq 1 ]]; then
    local pass root
    pass="$(newpass)"
    root="${KYV_DB_ROOT_PASSWORD:-$(newpass)}"
    client <<SQL
DELETE FROM mysql.global_priv WHERE User='' OR Host NOT IN ('localhost','127.0.0.1','::1');
DELETE FROM mysql.proxies_priv WHERE Host NOT IN ('localhost','127.0.0.1','::1');
FLUSH PRIVILEGES;
CREATE USER IF NOT EXISTS '$USER_NAME'@'localhost' IDENTIFIED BY '$pass';
CREATE USER IF NOT EXISTS '$USER_NAME'@'127.0.0.1' IDENTIFIED BY '$pass';
GRANT ALL PRIVILEGES ON *.* TO '$USER_NAME'@'localhost' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO '$USER_NAME'@'127.0.0.1' WITH GRANT OPTION;
CREATE USER IF NOT EXISTS 'root'@'127.0.0.1' IDENTIFIED BY '$root';
ALTER USER 'root'@'127.0.0.1' IDENTIFIED BY '$root';
GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;
ALTER USER 'root'@'localhost' IDENTIFIED BY '$root';
FLUSH PRIVILEGES;
SQL
    umask 077
    cat >"$ENVFILE" <<ENV
export KYV_DB_HOST=127.0.0.1
export KYV_DB_PORT=$PORT
export KYV_DB_SOCKET=$SOCK
export KYV_DB_USER=$USER_NAME
export KYV_DB_PASSWORD=$pass
export KYV_DB_ROOT_PASSWORD=$root
ENV
  fi
  echo "mariadb ($INSTANCE) up: pid $(cat "$PIDFILE"), 127.0.0.1:$PORT; env file $ENVFILE"
}

case "${1:-start}" in
  start)  do_start ;;
  stop)   do_stop ;;
  status) if alive; then echo "running ($INSTANCE) pid $(cat "$PIDFILE") port $PORT"; else echo "not running ($INSTANCE)"; exit 1; fi ;;
  env)    echo "$ENVFILE" ;;
  *)      echo "usage: $0 start|stop|status|env" >&2; exit 2 ;;
esac
