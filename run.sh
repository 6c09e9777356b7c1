#!/usr/bin/env bash
# Installs what is needed, builds kavio (optimised, with debug information
# for the stacks in error reports: the configuration ./test.sh tests too) and
# starts it.
# Usage: ./run.sh [folder...]
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build/relwithdebinfo" RelWithDebInfo -DKAVIO_BUILD_TESTS=OFF
exec "$root/build/relwithdebinfo/src/app/kavio" "$@"
