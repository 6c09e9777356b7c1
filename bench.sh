#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them. Extra arguments go to every
# benchmark program (e.g. --benchmark_filter=Thumb).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build/bench" Release -DKAVIO_BUILD_TESTS=OFF -DKAVIO_BUILD_BENCH=ON
export QT_QPA_PLATFORM=offscreen
status=0
for b in "$root"/build/bench/bench/kavio_bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@" || status=1
done
exit ${status:-0}
