#!/usr/bin/env bash
# Installs what is missing, builds the program in build/run and starts it on $DISPLAY.
# The folder is its own (the test command builds in build/release and build/asan), so
# running the two in turn rebuilds nothing that did not change.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -z ${DISPLAY:-} ]]; then
  echo "sxdemo: no display: set DISPLAY to an X server (for example DISPLAY=:0) and run again" >&2
  exit 1
fi
scripts/install-deps.sh run
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release -DSX_BUILD_TESTS=OFF -DSX_SANITIZE=OFF >/dev/null
cmake --build build/run --target sxdemo
exec build/run/app/sxdemo
