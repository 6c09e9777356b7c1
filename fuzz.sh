#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS
# (default 60). Crashes are kept in build/fuzz/crashes. The libraries are
# compiled in batches of files, as the other builds are.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
export CC=clang CXX=clang++
BUILD_TARGET=kavio_fuzz_targets "$root/scripts/build.sh" "$root/build/fuzz" Debug -DKAVIO_BUILD_TESTS=OFF -DKAVIO_BUILD_FUZZ=ON -DKAVIO_WERROR=OFF -DKAVIO_UNITY=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
seconds=${FUZZ_SECONDS:-60}
# The targets run side by side, as many at once as there are cores for them
# (KAVIO_JOBS, default one per core): each fuzzer is a single process on one
# core, and every target still gets its whole time.
jobs=${KAVIO_JOBS:-$(nproc)}
mkdir -p "$root/build/fuzz/crashes"
run_target() {
  local f=$1 name; name=$(basename "$f")
  local corpus="$root/build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  local seeds="$root/fuzz/seeds/${name#kavio_fuzz_}"
  local args=("$corpus")
  [ -d "$seeds" ] && args+=("$seeds")
  local rc=0
  "$f" -max_total_time="$seconds" -rss_limit_mb=2048 -artifact_prefix="$root/build/fuzz/crashes/$name-" \
       -print_final_stats=0 "${args[@]}" >"$root/build/fuzz/$name.log" 2>&1 || rc=$?
  echo "$rc" >"$root/build/fuzz/$name.rc"
}
names=()
for f in "$root"/build/fuzz/fuzz/kavio_fuzz_*; do
  [ -f "$f" ] && [ -x "$f" ] || continue  # skip the autogen folders
  name=$(basename "$f")
  names+=("$name")
  rm -f "$root/build/fuzz/$name.rc"
  echo "== $name (${seconds}s)"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_target "$f" &
done
wait
status=0
for name in "${names[@]}"; do
  rc=$(cat "$root/build/fuzz/$name.rc" 2>/dev/null || echo 1)
  if [ "$rc" != 0 ]; then
    status=1
    echo "== $name FAILED (exit $rc)"
    tail -30 "$root/build/fuzz/$name.log"
  fi
done
exit $status
