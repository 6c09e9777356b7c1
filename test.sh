#!/usr/bin/env bash
# Installs what is needed, builds kavio with warnings as errors and runs every
# test; then again under AddressSanitizer + UndefinedBehaviorSanitizer, then the
# thread tests under ThreadSanitizer, then each fuzz target briefly.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"
./scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
export CTEST_OUTPUT_ON_FAILURE=1
jobs=$(nproc)
status=0

echo "== Debug build (-Wall -Wextra -Werror)"
./scripts/build.sh build/debug Debug -DKAVIO_WERROR=ON -DKAVIO_BUILD_TESTS=ON -DKAVIO_BUILD_BENCH=ON
(cd build/debug && ctest -j "$jobs" --timeout 600) || status=1

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
./scripts/build.sh build/asan Debug -DKAVIO_SANITIZE=address -DKAVIO_BUILD_TESTS=ON
(cd build/asan && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
   UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest -j "$jobs" --timeout 900) || status=1

if grep -rqs 'LABELS.*threads' tests/ --include=CMakeLists.txt; then
  echo "== ThreadSanitizer build (tests labelled threads)"
  BUILD_TARGET=kavio_thread_tests ./scripts/build.sh build/tsan Debug -DKAVIO_SANITIZE=thread -DKAVIO_BUILD_TESTS=ON
  (cd build/tsan && TSAN_OPTIONS="suppressions=$root/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1" \
     ctest -j "$jobs" -L threads --timeout 900) || status=1
fi

if command -v clang++ >/dev/null && [ -d fuzz ] && ls fuzz/*.cpp >/dev/null 2>&1; then
  echo "== Fuzz targets (briefly)"
  FUZZ_SECONDS=${FUZZ_SECONDS:-20} ./fuzz.sh || status=1
fi

if [ $status -ne 0 ]; then
  echo "test.sh: FAILED"
else
  echo "test.sh: all passed"
fi
exit $status
