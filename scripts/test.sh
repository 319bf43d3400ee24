#!/usr/bin/env bash
# Installs what is missing, lints (scripts/lint.sh), builds, and runs every test: the
# release build's unit, screen and end-to-end tests, then all of them again under ASan and
# UBSan.  A lint failure fails the command too, after the tests have run.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
jobs=$(nproc)
echo "=== lint ==="
lint_status=0
JOBS=$jobs scripts/lint.sh || lint_status=1
# Every option is given, so that a folder configured otherwise before (by hand, or by
# an older run command) is set right instead of building without its tests.
for config in release asan; do
  flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DSX_SANITIZE=OFF)
  [[ $config == asan ]] && flags=(-DCMAKE_BUILD_TYPE=Debug -DSX_SANITIZE=ON)
  cmake -S . -B "build/$config" -G Ninja "${flags[@]}" -DSX_BUILD_TESTS=ON >/dev/null
  cmake --build "build/$config" -j "$jobs"
  # ctest finds no tests in a folder built without them, says so and succeeds.
  count=$(ctest --test-dir "build/$config" -N | sed -n 's/^Total Tests: //p')
  if ((${count:-0} == 0)); then
    echo "test.sh: build/$config has no tests; configure it with -DSX_BUILD_TESTS=ON" >&2
    exit 1
  fi
done
# The unit tests of the X11 presenter need a screen of their own; the end-to-end tests
# start their own Xvfb each.  Without -noreset the server starts over whenever its last
# client leaves, and a test that connects just then is turned away; with many tests
# coming and going in parallel, that happens.
: >build/xvfb-display
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>build/xvfb-display >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
for _ in $(seq 100); do [[ -s build/xvfb-display ]] && break; sleep 0.1; done
DISPLAY=":$(cat build/xvfb-display)"
export DISPLAY
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
status=0
passed=0
failed=0
for config in release asan; do
  echo "=== tests: $config ==="
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir "build/$config" --output-on-failure -j "$jobs" | tee "build/ctest-$config.log" || status=1
  summary=$(grep -E '[0-9]+ tests failed out of [0-9]+' "build/ctest-$config.log" | tail -1 || true)
  if [[ $summary =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
    failed=$((failed + BASH_REMATCH[1]))
    passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1]))
  else
    echo "test.sh: ctest in build/$config reported no result" >&2
    status=1
  fi
done
echo "=== fuzzing ==="
if scripts/fuzz.sh; then passed=$((passed + 3)); else failed=$((failed + 1)); status=1; fi
echo "summary: $passed passed, $failed failed"
if ((lint_status)); then
  echo "lint: FAILED (scripts/lint.sh names what, above the build output)" >&2
  status=1
fi
exit $status
