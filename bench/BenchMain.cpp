/*
 * Makes one executable serve as the benchmark run or as one of three helper programs, chosen by
 * the first argument.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "bench/Launcher.h"
#include "bench/NodeMemory.h"
#include "bench/TargetReporter.h"
#include "bench/WindowProgram.h"

int main(int argc, char** argv) {
  // The launcher gets its arguments without program name and flag; the window program below keeps
  // its flag as argv[0].
  if (argc >= 3 && std::strcmp(argv[1], kLaunchFlag) == 0) return RunLauncher(argc - 2, argv + 2);
  if (argc >= 2 && std::strcmp(argv[1], kWindowFlag) == 0) return RunWindowProgram(argc - 1, argv + 1);
  if (argc == 4 && std::strcmp(argv[1], kNodeMemoryFlag) == 0) return RunNodeMemoryChild(std::stoi(argv[2]), argv[3]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TargetReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return reporter.AllMet() ? 0 : 1;
}
