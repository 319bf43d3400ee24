#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the release build's unit,
# screen and end-to-end tests, then all of them again under ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
jobs=$(nproc)
for config in release asan; do
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
  [[ $config == asan ]] && flags=(-DCMAKE_BUILD_TYPE=Debug -DSX_SANITIZE=ON)
  cmake -S . -B build/$config -G Ninja "${flags[@]}" >/dev/null
  cmake --build build/$config -j "$jobs"
done
status=0
for config in release asan; do
  echo "=== tests: $config ==="
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build/$config --output-on-failure -j "$jobs" || status=1
done
exit $status
