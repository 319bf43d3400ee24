#!/usr/bin/env bash
# Installs what is missing, builds the release build in build/bench with the Qt 5 and
# GTK 3 peer programs (bench/peers/) and runs every benchmark: each figure with its node
# count, then the figures against their targets, ours beside the peers' from this run.
# Arguments go to the benchmark binary (for example --benchmark_filter=Toggle) and
# override the defaults: five runs of each tree figure of at least 0.1 s each (a step
# takes at most a few hundred microseconds but the set-up of a million nodes, paid per
# run, a second), the runs of all figures in a shuffled order, so that a slow spell of
# the machine falls on small and large trees alike instead of on whichever sizes ran
# during it.  About 16 minutes on 15 cores, most of it the peers' trees of a million and
# the paced Wayland steps.
# Exits 1 when a measured figure misses its target.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh bench
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DSX_BUILD_BENCH=ON >/dev/null
cmake --build build/bench --target sx_bench
exec build/bench/bench/sx_bench --benchmark_repetitions=5 --benchmark_min_time=0.1 \
  --benchmark_enable_random_interleaving=true --benchmark_display_aggregates_only=true "$@"
