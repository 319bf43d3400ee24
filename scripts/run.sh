#!/usr/bin/env bash
# Installs what is missing, builds the release build and starts the program on $DISPLAY.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -z ${DISPLAY:-} ]]; then
  echo "sxdemo: no display: set DISPLAY to an X server (for example DISPLAY=:0) and run again" >&2
  exit 1
fi
scripts/install-deps.sh run
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DSX_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target sxdemo
exec build/release/app/sxdemo
