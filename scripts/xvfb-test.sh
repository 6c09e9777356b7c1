#!/usr/bin/env bash
# xvfb-test.sh <xvfb-run> <test program> [args...]: runs one case of a test
# program that needs a real X server inside its own Xvfb (1280x1024, 24 bits).
# Listing the cases (--gtest_list_tests, after each link) needs no server.
set -euo pipefail
xvfb_run=$1; shift
for arg in "$@"; do
  if [ "$arg" = --gtest_list_tests ]; then exec "$@"; fi
done
exec "$xvfb_run" -a -s "-screen 0 1280x1024x24" "$@"
