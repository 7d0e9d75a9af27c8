#!/usr/bin/env bash
# Builds kyv, starts the local database of the run (kept between runs), stages the
# programs in one program folder and starts kyv there.
#
# The installation settings live beside the run database ($BASE/instalacao.env, mode
# 0600) and go into the program folder's sistema.ini before the first run, which empties
# them there: the MySQL administrator password that the first-run dialog proposes (the run
# database's root password) and the initial password of the operator ADMINISTRADOR,
# generated at the first run and printed only then. The first run therefore only needs the dialog
# confirmed; later runs go straight to the login.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
BUILD="${KYV_BUILD_DIR:-$ROOT/build/main}"
STAGE="${KYV_PROGRAM_FOLDER:-$ROOT/build/programa}"
INI="$STAGE/sistema.ini"

bash scripts/setup-deps.sh
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target kyv

export KYV_DB_INSTANCE=run
DB_ENV="$(bash scripts/db.sh env)"
INSTALL="$(dirname "$DB_ENV")/instalacao.env"

. scripts/instalacao.sh

SENHA_ADMIN_MYSQL=""
SENHA_INICIAL_ADMIN=""
if [ -f "$INSTALL" ]; then
  . "$INSTALL"
fi
if [ -z "$SENHA_ADMIN_MYSQL" ]; then
  # A run database made before these settings keeps its root password.
  SENHA_ADMIN_MYSQL="$( [ -f "$DB_ENV" ] && (. "$DB_ENV"; echo "${KYV_DB_ROOT_PASSWORD:-}") || true)"
  [ -n "$SENHA_ADMIN_MYSQL" ] || SENHA_ADMIN_MYSQL="$(newpass)"
fi
[ -n "$SENHA_INICIAL_ADMIN" ] || SENHA_INICIAL_ADMIN="$(newpass)"

KYV_DB_ROOT_PASSWORD="$SENHA_ADMIN_MYSQL" bash scripts/db.sh start
grava_instalacao "$INSTALL" "$SENHA_ADMIN_MYSQL" "$SENHA_INICIAL_ADMIN"
# The port the database really listens on (KYV_DB_PORT, or that of a server already up).
PORTA_BANCO="$(. "$DB_ENV"; echo "$KYV_DB_PORT")"

mkdir -p "$STAGE"
for program in kyv tarvelon quillom drennic; do
  found="$(find "$BUILD" -maxdepth 4 -type f -name "$program" -perm -u+x | head -n 1)"
  [ -n "$found" ] && cp -f "$found" "$STAGE/"
done
# Only for the first run: kyv empties the passwords once the database exists.
if ! ini_get "$INI" DADOS database >/dev/null; then
  ini_add "$INI" DADOS senhaadminmysql "$SENHA_ADMIN_MYSQL"
  ini_add "$INI" DADOS senhainicialadmin "$SENHA_INICIAL_ADMIN"
  ini_set "$INI" DADOS porta "$PORTA_BANCO" # proposed by the first-run dialog
fi
echo "program folder: $STAGE"
mostra_login "$INI" "$INSTALL"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "no display: running under Xvfb"
  exec xvfb-run -a -s '-screen 0 1280x800x24' "$STAGE/kyv" "$@"
fi
exec "$STAGE/kyv" "$@"
