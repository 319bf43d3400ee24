#!/usr/bin/env bash
# The lint step: the layout of every C++ file the repository tracks (clang-format, by
# .clang-format), clang-tidy over every source of a clang compile database (the checks of
# .clang-tidy), and shellcheck on every shell script.  Runs all three, then exits
# non-zero when any of them found something, naming which.
# The compile database comes from build/tidy, configured with clang++ (GCC's own warning
# flags would stop clang's tools); only the Wayland protocols' headers (ours and the test
# clients'), which wayland-scanner makes at build time, need to be built there.
# Usage: scripts/lint.sh   (JOBS=n sets clang-tidy's parallel runs, all cores by default)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=${JOBS:-$(nproc)}
failed=()

mapfile -t cxx < <(git ls-files '*.cpp' '*.h')
echo "lint: clang-format over ${#cxx[@]} files"
if ! clang-format --dry-run --Werror "${cxx[@]}"; then
  failed+=("clang-format (run clang-format -i on the files above)")
fi

build=build/tidy
cmake -S . -B $build -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DSX_BUILD_TESTS=ON -DSX_BUILD_BENCH=ON -DSX_BUILD_FUZZ=ON >/dev/null
cmake --build $build --target sx_wayland_protocols sxtest_wayland_protocols >/dev/null
# Our headers are reached through their own folders and through the build tree's folder
# links (cmake/Folders.cmake); the sources generated into the build tree are not ours to
# lint, and tests/boundaries/ holds sources that must not compile.
folders='(platform|classlib|app|main_window|tree_view|component_class|tools|tests|bench|fuzz)'
echo "lint: clang-tidy over $(grep -c '"file"' $build/compile_commands.json) sources, $jobs at a time"
if ! run-clang-tidy -p $build -j "$jobs" -quiet -header-filter="^$root/($build/include/)?$folders/" \
  "^$root/(?!build/|tests/boundaries/)" >$build/clang-tidy.log 2>&1; then
  # Each finding once, with its notes: one in a header comes from every source that
  # includes it.  The counts of suppressed warnings are noise.
  sed -E 's/\x1b\[[0-9;]*m//g' $build/clang-tidy.log | awk '
    /^[0-9]+ warnings? (and [0-9]+ errors? )?generated|^Suppressed [0-9]+ warnings|^Use -header-filter/ { show = 0; next }
    /^[^ ].*:[0-9]+:[0-9]+: (warning|error): / { show = !seen[$0]++ }
    show'
  failed+=("clang-tidy (all of it in $build/clang-tidy.log)")
fi

# Every *.sh, and every other file whose first line asks for bash or sh.
mapfile -t scripts < <({
  git ls-files '*.sh'
  git ls-files -z | xargs -0 awk 'FNR == 1 && /^#!.*(bash|[\/ ]sh)( |$)/ { print FILENAME } { nextfile }'
} | sort -u)
echo "lint: shellcheck over ${#scripts[@]} scripts"
if ! shellcheck "${scripts[@]}"; then
  failed+=("shellcheck")
fi

if ((${#failed[@]})); then
  for f in "${failed[@]}"; do echo "lint: FAILED: $f" >&2; done
  exit 1
fi
echo "lint: clean"
