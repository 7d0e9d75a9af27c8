#!/usr/bin/env bash
# Builds and runs the benchmarks (the database ones against the private test database).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DKYV_TESTS=OFF -DKYV_WERROR=ON >/dev/null
cmake --build build/bench -j "$(nproc)"
export KYV_DB_INSTANCE=test QT_QPA_PLATFORM=offscreen
bash scripts/db.sh start >/dev/null
trap 'bash scripts/db.sh stop >/dev/null' EXIT
. "$(bash scripts/db.sh env)"
for b in build/bench/bench/bench_*; do
  if [ -f "$b" ] && [ -x "$b" ]; then "$b" "$@"; fi
done
