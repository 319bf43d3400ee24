// The real program on a private Xvfb: from exec to its first frame on the screen (on a
// desktop of scale 1 and of scale 2), its peak resident size at that point, and its CPU
// use while it sits idle; and the same start-up on a private weston, through the
// Wayland presenter with no X server.

#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <sstream>
#include <thread>
#include <vector>

#include "bench/BenchTree.h"
#include "bench/ChildProcess.h"
#include "bench/Launcher.h"
#include "bench/WestonServer.h"
#include "bench/XvfbServer.h"

namespace {

using Clock = std::chrono::steady_clock;
// Given to the benchmarks as their argument; the functions here do not read it back from the
// state.
constexpr int kSampleNodes = BenchTree::kSampleNodes;

// Turns a failed server start into a skipped benchmark. The caller must return when it gets null.
std::unique_ptr<XvfbServer> StartServer(benchmark::State& state) {
  try {
    return std::make_unique<XvfbServer>();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return nullptr;
  }
}

// Exec to exit after the first frame, in an environment that names the display and sets
// SX_EXIT_AFTER_FIRST_FRAME.
void TimeFirstFrames(benchmark::State& state, const std::map<std::string, std::string>& env) {
  double maxRssKib = 0;
  std::vector<double> runs, cpu;
  for (auto _ : state) {
    ChildProcess launcher({"/proc/self/exe", kLaunchFlag, SX_DEMO_PATH}, env, true);
    std::istringstream report(launcher.ReadOutput());
    double wall = 0, used = 0, rss = 0;
    int status = -1;
    if (!(report >> wall >> used >> rss >> status) || launcher.Wait() != 0 || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
      state.SkipWithError("sxdemo did not end with exit code 0 after its first frame");
      return;
    }
    runs.push_back(wall);
    cpu.push_back(used);
    state.SetIterationTime(wall);
    if (rss > maxRssKib) maxRssKib = rss;
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  state.counters["median_ms"] = median(runs) * 1e3;
  state.counters["median_cpu_ms"] = median(cpu) * 1e3;
  state.counters["peak_rss_kib"] = maxRssKib;
}

void StartUpToFirstFrame(benchmark::State& state, const char* scale) {
  auto server = StartServer(state);
  if (!server) return;
  TimeFirstFrames(state, {{"DISPLAY", server->Display()},
                          {"WAYLAND_DISPLAY", ""},
                          {"SX_EXIT_AFTER_FIRST_FRAME", "1"},
                          {"SX_SCALE", scale}});
}
void BM_StartUpToFirstFrame(benchmark::State& state) { StartUpToFirstFrame(state, "1"); }
BENCHMARK(BM_StartUpToFirstFrame)
    ->Arg(kSampleNodes)
    ->Iterations(20)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_StartUpToFirstFrameAt2x(benchmark::State& state) { StartUpToFirstFrame(state, "2"); }
BENCHMARK(BM_StartUpToFirstFrameAt2x)
    ->Arg(kSampleNodes)
    ->Iterations(20)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The first frame is the first frame callback of the window's surface: the compositor
// has put it on its output.
void BM_WaylandStartUpToFirstFrame(benchmark::State& state) {
  std::unique_ptr<WestonServer> server;
  try {
    server = std::make_unique<WestonServer>();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  TimeFirstFrames(state, {{"DISPLAY", ""},
                          {"WAYLAND_DISPLAY", server->Socket()},
                          {"XDG_RUNTIME_DIR", server->RuntimeDir()},
                          {"SX_EXIT_AFTER_FIRST_FRAME", "1"},
                          {"SX_SCALE", "1"}});
}
BENCHMARK(BM_WaylandStartUpToFirstFrame)
    ->Arg(kSampleNodes)
    ->Iterations(20)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// CPU ticks (utime + stime) the idle program uses in 2 s, 3 s after its start.
void BM_IdleCpuTicks(benchmark::State& state) {
  using namespace std::chrono_literals;
  auto server = StartServer(state);
  if (!server) return;
  long ticks = 0;
  for (auto _ : state) {
    ChildProcess demo({SX_DEMO_PATH}, {{"DISPLAY", server->Display()},
                                       {"WAYLAND_DISPLAY", ""},
                                       {"SX_EXIT_AFTER_FIRST_FRAME", ""},
                                       {"SX_SCALE", "1"}});
    std::this_thread::sleep_for(3s);
    const long before = demo.CpuTicks();
    std::this_thread::sleep_for(2s);
    const long after = demo.CpuTicks();
    if (!demo.Running() || before < 0 || after < 0) {
      state.SkipWithError("sxdemo did not keep running");
      return;
    }
    ticks = after - before;
  }
  state.counters["nodes"] = kSampleNodes;
  state.counters["idle_ticks"] = static_cast<double>(ticks);
}
BENCHMARK(BM_IdleCpuTicks)->Arg(kSampleNodes)->Iterations(1)->Repetitions(1)->Unit(benchmark::kSecond);

}  // namespace

int RunLauncher(int Argc, char** Argv) {
  const auto start = Clock::now();
  ChildProcess child(std::vector<std::string>(Argv, Argv + Argc), {});
  const int status = child.Wait();
  const double wall = std::chrono::duration<double>(Clock::now() - start).count();
  const rusage& u = child.Usage();
  const double used = static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                      static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
  std::printf("%.6f %.6f %ld %d\n", wall, used, u.ru_maxrss, status);
  return 0;
}
