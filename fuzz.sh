#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for FUZZ_SECONDS
# (default 60). Crashes are kept in build/fuzz/crashes.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
export CC=clang CXX=clang++
BUILD_TARGET=kavio_fuzz_targets "$root/scripts/build.sh" "$root/build/fuzz" Debug -DKAVIO_BUILD_TESTS=OFF -DKAVIO_BUILD_FUZZ=ON -DKAVIO_WERROR=OFF \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
seconds=${FUZZ_SECONDS:-60}
mkdir -p "$root/build/fuzz/crashes"
status=0
for f in "$root"/build/fuzz/fuzz/kavio_fuzz_*; do
  [ -f "$f" ] && [ -x "$f" ] || continue  # skip the autogen folders
  name=$(basename "$f")
  corpus="$root/build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds="$root/fuzz/seeds/${name#kavio_fuzz_}"
  echo "== $name (${seconds}s)"
  args=("$corpus")
  [ -d "$seeds" ] && args+=("$seeds")
  "$f" -max_total_time="$seconds" -rss_limit_mb=2048 -artifact_prefix="$root/build/fuzz/crashes/$name-" \
       -print_final_stats=0 "${args[@]}" >"$root/build/fuzz/$name.log" 2>&1 || { status=1; tail -30 "$root/build/fuzz/$name.log"; }
done
exit $status
