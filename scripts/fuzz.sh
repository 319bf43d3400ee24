#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs each for a bounded time
# (FUZZ_SECONDS, 30 by default), all at once.  Exits non-zero when a target finds a
# crash; the crashing input is kept in build/fuzz/crashes/ (reproduce it with
# build/fuzz/fuzz/<target> <file>).
# Each run starts from the corpus the repository keeps (fuzz/corpus/<target>, what
# earlier runs found, minimised) and the seeds; what it finds grows build/fuzz/corpus/.
# With --store, each target's corpus is then minimised into fuzz/corpus/<target>, to be
# committed.
# FUZZ_FLAGS adds libFuzzer options (for example -use_value_profile=1).  FUZZ_RSS_MB is
# the resident-memory limit (1024 MB); no single allocation may exceed a quarter of it,
# so that an input that makes the program allocate by what it says (a window of
# 17930 x 26883 pixels) is a crash, not a slow success.
# Usage: scripts/fuzz.sh [--store] [target ...]   (default: all three)
set -euo pipefail
cd "$(dirname "$0")/.."
store=0
if [[ ${1:-} == --store ]]; then
  store=1
  shift
fi
scripts/install-deps.sh test
seconds=${FUZZ_SECONDS:-30}
rss_mb=${FUZZ_RSS_MB:-1024}
limits=(-rss_limit_mb="$rss_mb" -malloc_limit_mb=$((rss_mb / 4)))
read -ra extra <<<"${FUZZ_FLAGS:-}"
targets=("$@")
((${#targets[@]})) || targets=(fuzz_read_component fuzz_read_form fuzz_object_text)
build=build/fuzz
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSX_BUILD_FUZZ=ON -DSX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target "${targets[@]}"
mkdir -p "$build/crashes" "$build/logs"
pids=()
for t in "${targets[@]}"; do
  seeds=("$build/fuzz/seeds/binary")
  dict=fuzz/stream.dict
  if [[ $t == fuzz_object_text ]]; then
    seeds=("$build/fuzz/seeds/text" "$build/fuzz/seeds/binary")
    dict=fuzz/text.dict
  fi
  mkdir -p "$build/corpus/$t" "fuzz/corpus/$t"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/$t" -max_total_time="$seconds" "${limits[@]}" -timeout=10 -max_len=8192 \
      -dict="$dict" -artifact_prefix="$build/crashes/$t-" -print_final_stats=1 "${extra[@]}" \
      "$build/corpus/$t" "fuzz/corpus/$t" "${seeds[@]}" >"$build/logs/$t.log" 2>&1 &
  pids+=("$!")
done
count() { find "$1" -maxdepth 1 -type f | wc -l; }   # the inputs in corpus folder $1
status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if ! wait "${pids[$i]}"; then
    status=1
    echo "$t: CRASH, see $build/logs/$t.log; input kept in $build/crashes/" >&2
    grep -E '^(==[0-9]+==ERROR|\*\*\* |SUMMARY)' "$build/logs/$t.log" | head -5 >&2 || true
  elif grep -q 'disabled leak detection' "$build/logs/$t.log"; then
    # libFuzzer gives up checking for leaks when inputs keep allocating more than they
    # free without a leak to show: memory piling up somewhere reachable.  The rest of
    # the run went unchecked, so the run fails.
    status=1
    echo "$t: leak detection turned itself off (memory grows on every input), see $build/logs/$t.log" >&2
  else
    echo "$t: no crash in ${seconds} s ($(count "$build/corpus/$t") new inputs, $(count "fuzz/corpus/$t") kept)"
  fi
done
if ((store && status == 0)); then
  for t in "${targets[@]}"; do
    rm -rf "$build/merged/$t"
    mkdir -p "$build/merged/$t"
    "$build/fuzz/$t" -merge=1 "${limits[@]}" -timeout=10 -max_len=8192 "$build/merged/$t" "fuzz/corpus/$t" \
      "$build/corpus/$t" >"$build/logs/$t.merge.log" 2>&1
    rm -rf "fuzz/corpus/$t"
    mv "$build/merged/$t" "fuzz/corpus/$t"
    echo "$t: $(count "fuzz/corpus/$t") inputs, $(du -sk "fuzz/corpus/$t" | cut -f1) kB kept in fuzz/corpus/$t"
  done
fi
exit $status
