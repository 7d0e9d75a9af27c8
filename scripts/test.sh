#!/usr/bin/env bash
# Installs what is missing, builds, starts the private test database, runs every
# test, then again under AddressSanitizer and UndefinedBehaviorSanitizer (built with
# clang and -Werror, the fuzz targets beside the tests), then replays the fuzz targets'
# seed corpora.
#   scripts/test.sh            every configuration
#   KYV_TEST_CONFIGS=main scripts/test.sh     only the plain one (or: asan, fuzz)
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT="$PWD"
CONFIGS="${KYV_TEST_CONFIGS:-main asan fuzz}"
JOBS="$(nproc)"

bash scripts/setup-deps.sh || exit 1

build() { # name, extra cmake args...
  local dir="$ROOT/build/$1"; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null || return 1
  cmake --build "$dir" -j "$JOBS" || return 1
}

# The time each step took, printed at the end so a slower CI is seen at once.
TIMES=()
timed() { # label, command...
  local label="$1" start=$SECONDS rc; shift
  "$@"; rc=$?
  TIMES+=("$(printf '%-12s %4d s%s' "$label" $((SECONDS - start)) "$([ $rc -eq 0 ] || echo '  (failed)')")")
  return $rc
}
report_times() {
  echo "=== times ==="
  printf '%s\n' "${TIMES[@]}"
  command -v ccache >/dev/null && ccache --show-stats 2>/dev/null | grep -E '^ *(Hits|Misses):' || true
}

export KYV_DB_INSTANCE=test
bash scripts/db.sh start || exit 1
trap 'report_times; bash scripts/db.sh stop >/dev/null' EXIT
# shellcheck disable=SC1090
. "$(bash scripts/db.sh env)"
export QT_QPA_PLATFORM=offscreen

status=0
for config in $CONFIGS; do
  echo "=== $config ==="
  case "$config" in
    main) timed "main build" build main -DKYV_WERROR=ON ;;
    asan) timed "asan build" build asan -DKYV_SANITIZE=ON -DKYV_BENCH=OFF -DKYV_WERROR=ON \
            -DCMAKE_CXX_COMPILER=clang++ -DKYV_FUZZ_TARGETS=ON ;;
    fuzz) [[ " $CONFIGS " == *" asan "* ]] && export KYV_FUZZ_BUILD="$ROOT/build/asan"
          KYV_FUZZ_JOBS="$JOBS" timed "fuzz" bash scripts/fuzz.sh all 0 || status=1; continue ;;
    *) echo "unknown configuration $config"; false ;;
  esac || { status=1; continue; }
  # A quarantine of 32 MB: a test process frees more than the default 256 MB would hold,
  # and filling that costs each process more than its test.
  ASAN_OPTIONS="detect_leaks=0:abort_on_error=1:quarantine_size_mb=32" UBSAN_OPTIONS="print_stacktrace=1" \
    timed "$config tests" ctest --test-dir "build/$config" --output-on-failure -j "$JOBS" || status=1
done
exit $status
