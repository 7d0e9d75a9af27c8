#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, build/fuzz) and runs them.
#   scripts/fuzz.sh                    every target, 60 s each; the whole tree (libraries
#                                      and programs) is built with clang and -Werror too
#   scripts/fuzz.sh fuzz_ini_file 600  one target for 600 s
#   scripts/fuzz.sh all 0              replay every seed corpus once (no new inputs)
# New inputs go to build/fuzz/corpus/<target>; a crash leaves its reproducer in
# build/fuzz/artifacts/<target>/ (add it to fuzz/corpus/<target>/ once it is mended).
# KYV_FUZZ_JOBS sets the build parallelism (default: number of processors).
# KYV_FUZZ_BUILD names a build folder already configured with the targets (the sanitizer
# build of scripts/test.sh, whose libraries carry no coverage feedback: enough for replays).
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
ALVO="${1:-all}"
SEGUNDOS="${2:-60}"
DIR="${KYV_FUZZ_BUILD:-$ROOT/build/fuzz}"
JOBS="${KYV_FUZZ_JOBS:-$(nproc)}"

mapfile -t ALVOS < <(sed -n 's/^kyv_fuzz(\([a-z0-9_]*\) .*/\1/p' "$ROOT/fuzz/CMakeLists.txt")
if [ "$ALVO" != all ]; then
  printf '%s\n' "${ALVOS[@]}" | grep -qx "$ALVO" || { echo "Alvo desconhecido: $ALVO (${ALVOS[*]})" >&2; exit 2; }
  ALVOS=("$ALVO")
fi

if [ -z "${KYV_FUZZ_BUILD:-}" ]; then
  cmake -S "$ROOT" -B "$DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKYV_FUZZ=ON -DKYV_WERROR=ON \
    -DCMAKE_CXX_COMPILER=clang++ >/dev/null || exit 1
fi
if [ "$ALVO" = all ] && [ -z "${KYV_FUZZ_BUILD:-}" ]; then
  cmake --build "$DIR" -j "$JOBS" || exit 1
else
  cmake --build "$DIR" -j "$JOBS" --target "${ALVOS[@]}" || exit 1
fi

# The service target serves a clock against the test database: start one when the
# environment names none (KYV_DB_INSTANCE, KYV_DB_PORT and KYV_DB_BASE choose it).
if printf '%s\n' "${ALVOS[@]}" | grep -qx fuzz_conexao_servico && [ -z "${KYV_DB_HOST:-}" ]; then
  export KYV_DB_INSTANCE="${KYV_DB_INSTANCE:-test}"
  bash scripts/db.sh start >/dev/null || exit 1
  trap 'bash scripts/db.sh stop >/dev/null' EXIT
  # shellcheck disable=SC1090
  . "$(bash scripts/db.sh env)"
  export KYV_DB_HOST KYV_DB_PORT KYV_DB_USER KYV_DB_PASSWORD
fi

# The settings target writes a file per input: keep it off the disk where possible.
[ -w /dev/shm ] && export TMPDIR=/dev/shm
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
falhas=0
for alvo in "${ALVOS[@]}"; do
  sementes="$ROOT/fuzz/corpus/$alvo"
  echo "== $alvo"
  if [ "$SEGUNDOS" = 0 ]; then
    "$DIR/fuzz/$alvo" -runs=0 "$sementes" || falhas=1
    continue
  fi
  mkdir -p "$DIR/corpus/$alvo" "$DIR/artifacts/$alvo"
  "$DIR/fuzz/$alvo" -max_total_time="$SEGUNDOS" -print_final_stats=1 \
    -artifact_prefix="$DIR/artifacts/$alvo/" "$DIR/corpus/$alvo" "$sementes" || falhas=1
done
exit $falhas
