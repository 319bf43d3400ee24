// Ours beside Qt 5 and GTK 3, measured in the same run: the three window programs of
// bench/peers/Workload.h (ours is this binary started with --window; start-up is the real
// program) started in turn round by round so that a slow spell of the machine falls on all
// three, on one private Xvfb without a window manager, and again on one private weston
// (headless, pixman, no X server) for start-up, the toggle and hover with its highlight.
// Each gets the same environment: this process's, with the desktop named (DISPLAY, or
// WAYLAND_DISPLAY and XDG_RUNTIME_DIR of the compositor and no DISPLAY), else a private
// empty XDG_RUNTIME_DIR, the session bus disabled (DBUS_SESSION_BUS_ADDRESS=disabled:),
// each toolkit on the desktop's backend (on X11 no WAYLAND_DISPLAY: the in-process Wayland
// figures leave this process's naming a compositor that is gone, which ours and GTK would
// try first; Qt's GL integration off), desktop scale 1 and no SX_THEME.  A program that does
// not end a workload in time (or fails it) is recorded as such, and not started again for
// that tree on that desktop.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "bench/ChildProcess.h"
#include "bench/Launcher.h"
#include "bench/SideBySide.h"
#include "bench/WestonServer.h"
#include "bench/WindowProgram.h"
#include "bench/XvfbServer.h"

namespace {

constexpr const char* kPaths[kPrograms] = {"/proc/self/exe", SX_PEER_QT_PATH, SX_PEER_GTK_PATH};
constexpr double kTimeoutSeconds = 30;

// "program/shape/N" of the trees a program did not get through in time.
std::set<std::string>& DidNotEnd() {
  static std::set<std::string> trees;
  return trees;
}

// A private XDG_RUNTIME_DIR for the peers and ours alike (Qt warns without one), made
// once and removed at exit.
struct RuntimeDirectory {
  std::string Path;
  RuntimeDirectory() {
    char path[] = "/tmp/sx-bench-runtime-XXXXXX";
    if (mkdtemp(path)) Path = path;
  }
  ~RuntimeDirectory() {
    if (!Path.empty()) std::filesystem::remove_all(Path);
  }
  RuntimeDirectory(const RuntimeDirectory&) = delete;
  RuntimeDirectory& operator=(const RuntimeDirectory&) = delete;
};

const std::string& RuntimeDir() {
  static const RuntimeDirectory dir;
  return dir.Path;
}

// Where a workload's programs show their windows, and the environment they all get: a
// private Xvfb, or a private weston (headless, pixman) with no X server and the tests' seat
// where its module is built (the pointer workloads need it; start-up runs without).
struct Desktop {
  std::unique_ptr<XvfbServer> X;
  std::unique_ptr<WestonServer> Weston;
  std::map<std::string, std::string> Env;
  const char* Name() const { return Weston ? "wayland" : "x11"; }
};

// The real program ends after its first frame only in the start-up runs.
std::map<std::string, std::string> Environment(bool StartUp) {
  return {{"XDG_RUNTIME_DIR", RuntimeDir()},
          {"DBUS_SESSION_BUS_ADDRESS", "disabled:"},
          {"SX_SCALE", "1"},
          {"SX_THEME", ""},
          {"SX_EXIT_AFTER_FIRST_FRAME", StartUp ? "1" : ""},
          {"GDK_SCALE", ""},
          {"QT_SCALE_FACTOR", ""}};
}

// The order of the programs in a round.  A program can leave the machine slower for the
// next one (the memory a peer freed after a million nodes is slow to hand out again), so
// the rounds go through the orders in which each program follows each other one.
int InTurn(int Round, int Turn) {
  static constexpr int kOrders[6][kPrograms] = {{0, 1, 2}, {2, 1, 0}, {1, 2, 0}, {0, 2, 1}, {2, 0, 1}, {1, 0, 2}};
  return kOrders[Round % 6][Turn];
}

double Median(std::vector<double> v) {
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

std::vector<std::string> Command(int Program, const std::string& Mode, int Nodes, const std::string& Shape) {
  std::vector<std::string> argv = {kPaths[Program]};
  if (Program == kOurs) argv.emplace_back(kWindowFlag);
  for (const std::string& a : {Mode, std::to_string(Nodes), Shape}) argv.push_back(a);
  return argv;
}

// Each program on the desktop's own backend: Qt's Wayland one is Debian's qtwayland5.
// On X11 Qt's GL integration is off, as no program here draws with GL.  On Wayland it
// stays on: Qt draws its window's frame only with a client buffer integration (its EGL
// one, which loads Mesa at start-up), and without a frame it would do less than the
// other two.
std::unique_ptr<Desktop> StartDesktop(benchmark::State& State, bool Wayland, bool StartUp) {
  for (int p = 1; p < kPrograms; ++p)
    if (!*kPaths[p]) {
      State.SkipWithError(
          (std::string("the ") + kProgramNames[p] + " peer program is not built: run scripts/bench.sh").c_str());
      return nullptr;
    }
  auto desktop = std::make_unique<Desktop>();
  desktop->Env = Environment(StartUp);
  try {
    if (!Wayland) {
      desktop->X = std::make_unique<XvfbServer>();
      desktop->Env.insert({{"DISPLAY", desktop->X->Display()},
                           {"WAYLAND_DISPLAY", ""},
                           {"QT_XCB_GL_INTEGRATION", "none"},
                           {"QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", ""},
                           {"GDK_BACKEND", ""},
                           {"QT_QPA_PLATFORM", ""}});
      return desktop;
    }
#ifdef SX_WESTON_TEST_MODULE
    desktop->Weston = std::make_unique<WestonServer>(true);
#else
    if (!StartUp) throw std::runtime_error("the pointer on Wayland needs the tests' weston module (SX_BUILD_TESTS)");
    desktop->Weston = std::make_unique<WestonServer>(false);
#endif
  } catch (const std::exception& e) {
    State.SkipWithError(e.what());
    return nullptr;
  }
  desktop->Env["XDG_RUNTIME_DIR"] = desktop->Weston->RuntimeDir();
  desktop->Env.insert({{"DISPLAY", ""},
                       {"WAYLAND_DISPLAY", desktop->Weston->Socket()},
                       {"SX_WESTON_FIFO", desktop->Weston->Fifo()},
                       {"GDK_BACKEND", "wayland"},
                       {"QT_QPA_PLATFORM", "wayland"},
                       {"QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", ""},
                       {"QT_XCB_GL_INTEGRATION", ""}});
  return desktop;
}

// Whether peer P's first run was more than three times slower than the other peer's in
// every figure of it: it cannot be the faster peer, the one ours is judged against, so it
// is not started again for this workload (GTK builds a tree of a million for seconds at
// each start) and its first run is the figure shown.
bool FarBehind(int P, const std::vector<double> (&Wall)[kPrograms], const std::vector<double> (&Cpu)[kPrograms],
               const std::vector<double> (&Step)[kPrograms]) {
  if (P == kOurs) return false;
  const int other = P == 1 ? 2 : 1;
  if (Wall[P].empty() || Wall[other].empty()) return false;
  const auto behind = [&](const std::vector<double>(&Figure)[kPrograms]) {
    return Figure[P].front() > 3 * Figure[other].front();
  };
  return behind(Wall) && behind(Cpu) && behind(Step);
}

void Workload(benchmark::State& State, const std::string& Mode, const std::string& Shape, int Rounds, bool Wayland) {
  const int nodes = static_cast<int>(State.range(0));
  const auto desktop = StartDesktop(State, Wayland, false);
  if (!desktop) return;
  const auto& env = desktop->Env;
  std::vector<double> wall[kPrograms], cpu[kPrograms], step[kPrograms], grown[kPrograms];
  int steps = 1;
  for (auto _ : State) {
    for (int round = 0; round < Rounds; ++round)
      for (int turn = 0; turn < kPrograms; ++turn) {
        const int p = InTurn(round, turn);
        const std::string tree =
            std::string(desktop->Name()) + "/" + kProgramNames[p] + "/" + Shape + "/" + std::to_string(nodes);
        if (DidNotEnd().count(tree)) continue;
        if (round > 0 && FarBehind(p, wall, cpu, step)) continue;
        ChildProcess child(Command(p, Mode, nodes, Shape), env, true);
        const auto out = child.ReadOutput(kTimeoutSeconds);
        if (!out) {
          DidNotEnd().insert(tree);
          continue;
        }
        std::istringstream line(*out);
        double w = 0, c = 0, s = 0, g = 0;
        if (!(line >> steps >> w >> c >> s >> g) || child.Wait() != 0) {
          std::fprintf(stderr, "%s failed the %s workload on %s\n", kProgramNames[p], Mode.c_str(), tree.c_str());
          DidNotEnd().insert(tree);
          continue;
        }
        wall[p].push_back(w);
        cpu[p].push_back(c);
        step[p].push_back(s);
        grown[p].push_back(g);
      }
    State.SetIterationTime(std::max(Median(wall[kOurs]), 0.0));
  }
  for (int p = 0; p < kPrograms; ++p) {
    const std::string name = kProgramNames[p];
    const bool ended = !wall[p].empty();
    State.counters[name + "_ms"] = ended ? Median(wall[p]) * 1e3 : -1;
    State.counters[name + "_cpu_ms"] = ended ? Median(cpu[p]) * 1e3 : -1;
    State.counters[name + "_cpu_us_per_step"] = ended ? Median(cpu[p]) * 1e6 / steps : -1;
    State.counters[name + "_step_ms"] = ended ? Median(step[p]) * 1e3 : -1;
    State.counters[name + "_bytes_per_node"] = ended ? Median(grown[p]) * 1024 / nodes : -1;
  }
}

void StartUpIn(benchmark::State& State, const std::map<std::string, std::string>& env) {
  constexpr int kRounds = 20;
  std::vector<double> wall[kPrograms], cpu[kPrograms], rss[kPrograms];
  for (auto _ : State) {
    for (int round = 0; round < kRounds; ++round)
      for (int turn = 0; turn < kPrograms; ++turn) {
        const int p = InTurn(round, turn);
        std::vector<std::string> argv = {"/proc/self/exe", kLaunchFlag};
        if (p == kOurs) argv.emplace_back(SX_DEMO_PATH);
        else
          for (const std::string& a : Command(p, "first-frame", 21, "blocks")) argv.push_back(a);
        ChildProcess launcher(argv, env, true);
        std::istringstream report(launcher.ReadOutput());
        double w = 0, c = 0, r = 0;
        int status = -1;
        if (!(report >> w >> c >> r >> status) || launcher.Wait() != 0 || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
          State.SkipWithError(
              (std::string(kProgramNames[p]) + " did not end with exit code 0 after its first frame").c_str());
          return;
        }
        wall[p].push_back(w);
        cpu[p].push_back(c);
        rss[p].push_back(r);
      }
    State.SetIterationTime(Median(wall[kOurs]));
  }
  for (int p = 0; p < kPrograms; ++p) {
    const std::string name = kProgramNames[p];
    State.counters[name + "_ms"] = Median(wall[p]) * 1e3;
    State.counters[name + "_cpu_ms"] = Median(cpu[p]) * 1e3;
    State.counters[name + "_rss_kib"] = Median(rss[p]);
  }
}

void StartUp(benchmark::State& State, bool Wayland) {
  if (const auto desktop = StartDesktop(State, Wayland, true)) StartUpIn(State, desktop->Env);
}

void Register(const std::string& Mode, const std::string& Shape, int Nodes, int Rounds, bool Wayland = false) {
  benchmark::RegisterBenchmark(("BM_SideBySide_" + Mode + (Wayland ? "_wayland/" : "/") + Shape).c_str(),
                               [=](benchmark::State& s) { Workload(s, Mode, Shape, Rounds, Wayland); })
      ->Arg(Nodes)
      ->Iterations(1)
      ->Repetitions(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
}

[[maybe_unused]] const bool kRegistered = [] {
  benchmark::RegisterBenchmark("BM_SideBySide_start/sample", [](benchmark::State& s) { StartUp(s, false); })
      ->Arg(21)
      ->Iterations(1)
      ->Repetitions(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_SideBySide_start_wayland/sample", [](benchmark::State& s) { StartUp(s, true); })
      ->Arg(21)
      ->Iterations(1)
      ->Repetitions(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  for (const char* shape : {"blocks", "wide"}) Register("fill", shape, 1'000'000, 5);
  for (const char* mode : {"key", "hover", "hover-highlight", "toggle"}) {
    Register(mode, "blocks", 21, 5);
    Register(mode, "blocks", 1'000'000, 3);
  }
  Register("key", "wide", 1'000'000, 3);
  for (const char* shape : {"blocks", "wide"}) Register("scroll", shape, 1'000'000, 3);
  for (const char* mode : {"toggle", "hover-highlight"}) {
    Register(mode, "blocks", 21, 5, true);
    Register(mode, "blocks", 1'000'000, 3, true);
  }
  return true;
}();

}  // namespace
