#!/usr/bin/env bash
# build.sh <build-dir> <build-type> [extra cmake args...]: configures (once) and
# builds kavio with Ninja and ccache.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1; type=$2; shift 2
export CCACHE_BASEDIR="$root"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_NOHASHDIR=1
export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-25G}
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
else
  cmake "$dir" -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
fi
# Automatic moc does not notice headers added since its last run (its depfile
# lists only the old ones): when a reconfigure rewrote a target's header list,
# drop that target's stamp so moc runs again.
for info in $(find "$dir" -path '*_autogen.dir/AutogenInfo.json' 2>/dev/null); do
  name=$(basename "$(dirname "$info")" .dir)
  stamp=$(dirname "$(dirname "$(dirname "$info")")")/$name/timestamp
  if [ -f "$stamp" ] && [ "$info" -nt "$stamp" ]; then rm -f "$stamp"; fi
done
# KAVIO_JOBS: how many compilers at once (default: one per core).
jobs=${KAVIO_JOBS:-$(nproc)}
# BUILD_TARGET: build one target (e.g. kavio_thread_tests) instead of all.
cmake --build "$dir" -j "$jobs" ${BUILD_TARGET:+--target "$BUILD_TARGET"}
