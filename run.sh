#!/usr/bin/env bash
# Installs what is needed, builds kavio (Release) and starts it.
# Usage: ./run.sh [folder...]
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build/release" Release -DKAVIO_BUILD_TESTS=OFF
exec "$root/build/release/src/app/kavio" "$@"
