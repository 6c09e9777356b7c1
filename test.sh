#!/usr/bin/env bash
# Installs what is needed, checks the library layers, builds kavio as users
# run it (RelWithDebInfo) with warnings as errors, its benchmarks too, and
# runs every test, then drives that program through the user's journeys
# under Xvfb (tests/e2e); then again as a Debug build under AddressSanitizer +
# UndefinedBehaviorSanitizer, then the thread tests under ThreadSanitizer,
# then each fuzz target briefly. Each stage prints its time. The three builds
# are unity builds (batches of files per compiler run): a build from scratch
# takes a fraction of the time. In the release and ASan stages each test
# program runs as KAVIO_JOBS processes that share its cases out (Qt starts
# once per process, not once per case); `ctest -R` on a build configured with
# KAVIO_TEST_SHARDS=0 runs single cases.
#
# KAVIO_JOBS: how many compilers and test cases run at once (default: one per
# core). FUZZ_SECONDS: how long each fuzz target runs (default 20).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"
./scripts/install-deps.sh

export QT_QPA_PLATFORM=offscreen
export CTEST_OUTPUT_ON_FAILURE=1
export KAVIO_JOBS=${KAVIO_JOBS:-$(nproc)}
jobs=$KAVIO_JOBS
shards="-DKAVIO_TEST_SHARDS=$jobs"
status=0
times=()
started=$(date +%s)

# stage <name> <command...>: runs one stage, records its time and whether it
# failed; the stages after a failed one still run.
stage() {
  local name=$1; shift
  local begin; begin=$(date +%s)
  echo "== $name"
  local result=passed
  "$@" || { result=FAILED; status=1; }
  local seconds=$(( $(date +%s) - begin ))
  echo "== $name: $result in $((seconds / 60))m$((seconds % 60))s"
  times+=("$(printf '%-44s %-6s %3dm%02ds' "$name" "$result" $((seconds / 60)) $((seconds % 60)))")
}

# The stages run inside `||`, where bash ignores set -e: each chains its
# steps with && so that a failed build never runs old test programs.
release_built=0
release_stage() {
  ./scripts/build.sh build/relwithdebinfo RelWithDebInfo -DKAVIO_WERROR=ON -DKAVIO_BUILD_TESTS=ON \
      -DKAVIO_BUILD_BENCH=ON -DKAVIO_UNITY=ON "$shards" &&
    release_built=1 &&
    (cd build/relwithdebinfo && ctest -j "$jobs" --timeout 600)
}

# The user's journeys through the optimized program, each in an X server of
# its own (Xvfb and openbox); only on a program this run built. A failed
# journey leaves its screenshots and the program's log in
# build/relwithdebinfo/e2e/<journey>/.
e2e_stage() {
  [ "$release_built" = 1 ] || { echo "no program built"; return 1; }
  python3 tests/e2e/journeys.py --program build/relwithdebinfo/src/app/kavio --output build/relwithdebinfo/e2e
}

# The sanitizer builds build only the test programs they run, on shared
# subsystem libraries: statically linked, each test program carried its own
# copy of every library it uses and the ASan build folder alone took 8.7 GB.
asan_stage() {
  BUILD_TARGET=kavio_tests ./scripts/build.sh build/asan Debug -DKAVIO_SANITIZE=address -DKAVIO_BUILD_TESTS=ON \
      -DKAVIO_UNITY=ON -DKAVIO_SHARED_LIBS=ON "$shards" &&
    (cd build/asan && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
       UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest -j "$jobs" --timeout 900)
}

# The thread tests keep one process per case: ThreadSanitizer refuses a fork
# that starts threads in a process that has run threads already, and it
# reported races between a case's own locked accesses once earlier cases had
# run in the same process.
tsan_stage() {
  BUILD_TARGET=kavio_thread_tests ./scripts/build.sh build/tsan Debug -DKAVIO_SANITIZE=thread -DKAVIO_BUILD_TESTS=ON \
      -DKAVIO_UNITY=ON -DKAVIO_SHARED_LIBS=ON -DKAVIO_TEST_SHARDS=0 &&
    (cd build/tsan && TSAN_OPTIONS="suppressions=$root/tests/tsan.supp halt_on_error=1 second_deadlock_stack=1" \
       ctest -j "$jobs" -L threads --timeout 900)
}

stage "Library layers (scripts/check-layers.py)" python3 scripts/check-layers.py
stage "RelWithDebInfo build (-Wall -Wextra -Werror) and tests" release_stage
stage "End-to-end journeys (tests/e2e, Xvfb)" e2e_stage
stage "AddressSanitizer + UBSan build and tests" asan_stage
if grep -rqs 'LABELS.*threads' tests/ --include=CMakeLists.txt; then
  stage "ThreadSanitizer build and threads tests" tsan_stage
fi
if command -v clang++ >/dev/null && [ -d fuzz ] && ls fuzz/*.cpp >/dev/null 2>&1; then
  stage "Fuzz targets (${FUZZ_SECONDS:-20}s each)" env FUZZ_SECONDS="${FUZZ_SECONDS:-20}" ./fuzz.sh
fi

total=$(( $(date +%s) - started ))
echo "== Stage times (KAVIO_JOBS=$jobs)"
printf '%s\n' "${times[@]}"
printf '%-44s %-6s %3dm%02ds\n' "Total" "" $((total / 60)) $((total % 60))
# What the builds hold on disk (a developer's machine may have little free).
echo "== Disk:"
du -sch build/*/ 2>/dev/null || true
if [ $status -ne 0 ]; then
  # The failed cases again, at the end, where a cut log still shows them.
  for log in build/*/Testing/Temporary/LastTestsFailed.log; do
    [ -s "$log" ] || continue
    echo "== Failed in ${log%%/Testing/*}:"
    cat "$log"
    # The cases inside the failed processes, as GoogleTest names them.
    grep -h '^\[  FAILED  \] [A-Za-z_0-9/.]* (' "${log%/*}/LastTest.log" 2>/dev/null | sort -u || true
    # and why: each failed check's place and the two lines after it.
    grep -h -A2 ': Failure$' "${log%/*}/LastTest.log" 2>/dev/null | head -40 || true
  done
  if [ -s build/relwithdebinfo/e2e/failed.txt ]; then
    echo "== Failed journeys (evidence in build/relwithdebinfo/e2e/<journey>/):"
    cat build/relwithdebinfo/e2e/failed.txt
  fi
  echo "test.sh: FAILED"
else
  echo "test.sh: all passed"
fi
exit $status
