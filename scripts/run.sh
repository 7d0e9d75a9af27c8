#!/usr/bin/env bash
# Builds kyv, starts the local database of the run (kept between runs), stages the
# programs in one program folder and starts kyv there.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
STAGE="${KYV_PROGRAM_FOLDER:-$ROOT/build/programa}"

bash scripts/setup-deps.sh
cmake -S "$ROOT" -B "$ROOT/build/main" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$ROOT/build/main" -j "$(nproc)" --target kyv

export KYV_DB_INSTANCE=run
bash scripts/db.sh start

mkdir -p "$STAGE"
for program in kyv tarvelon quillom drennic; do
  found="$(find "$ROOT/build/main" -maxdepth 4 -type f -name "$program" -perm -u+x | head -n 1)"
  [ -n "$found" ] && cp -f "$found" "$STAGE/"
done
echo "program folder: $STAGE"

if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "no display: running under Xvfb"
  exec xvfb-run -a -s '-screen 0 1280x800x24' "$STAGE/kyv" "$@"
fi
exec "$STAGE/kyv" "$@"
