#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs each for a bounded time
# (FUZZ_SECONDS, 30 by default), all at once.  Exits non-zero when a target finds a
# crash; the crashing input is kept in build/fuzz/crashes/ (reproduce it with
# build/fuzz/fuzz/<target> <file>).  The corpus grows in build/fuzz/corpus/<target>.
# FUZZ_FLAGS adds libFuzzer options (for example -use_value_profile=1).  FUZZ_RSS_MB is
# the resident-memory limit (1024 MB); no single allocation may exceed a quarter of it,
# so that an input that makes the program allocate by what it says (a window of
# 17930 x 26883 pixels) is a crash, not a slow success.
# Usage: scripts/fuzz.sh [target ...]   (default: all three)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh test
seconds=${FUZZ_SECONDS:-30}
rss_mb=${FUZZ_RSS_MB:-1024}
targets=("$@")
((${#targets[@]})) || targets=(fuzz_read_component fuzz_read_form fuzz_object_text)
build=build/fuzz
cmake -S . -B $build -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSX_BUILD_FUZZ=ON -DSX_BUILD_TESTS=OFF >/dev/null
cmake --build $build --target "${targets[@]}"
mkdir -p $build/crashes $build/logs
pids=()
for t in "${targets[@]}"; do
  seeds=($build/fuzz/seeds/binary)
  dict=fuzz/stream.dict
  if [[ $t == fuzz_object_text ]]; then
    seeds=($build/fuzz/seeds/text $build/fuzz/seeds/binary)
    dict=fuzz/text.dict
  fi
  mkdir -p $build/corpus/$t
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    $build/fuzz/$t -max_total_time="$seconds" -rss_limit_mb="$rss_mb" -malloc_limit_mb=$((rss_mb / 4)) -timeout=10 -max_len=8192 \
      -dict=$dict -artifact_prefix=$build/crashes/$t- -print_final_stats=1 ${FUZZ_FLAGS:-} \
      $build/corpus/$t "${seeds[@]}" >$build/logs/$t.log 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then
    echo "$t: no crash in ${seconds} s ($(ls "$build/corpus/$t" | wc -l) inputs in the corpus)"
  else
    status=1
    echo "$t: CRASH, see $build/logs/$t.log; input kept in $build/crashes/" >&2
    grep -E '^(==[0-9]+==ERROR|\*\*\* |SUMMARY)' "$build/logs/$t.log" | head -5 >&2 || true
  fi
done
exit $status
