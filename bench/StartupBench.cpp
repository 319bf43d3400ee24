// The real program on a private Xvfb: from exec to its first frame on the screen (on a
// desktop of scale 1 and of scale 2), its peak resident size at that point, its CPU use
// while it sits idle, and one toggle of the bars through the X11 presenter.

#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "bench/BenchTree.h"
#include "bench/ChildProcess.h"
#include "bench/XvfbServer.h"
#include "classlib/controls/Application.h"
#include "main_window/Unit1.h"
#include "platform/Headless.h"
#include "platform/Presenter.h"
#include "platform/WinUser.h"
#include "tree_view/sxTreeView.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSampleNodes = BenchTree::kSampleNodes;

std::unique_ptr<XvfbServer> StartServer(benchmark::State& state) {
  try {
    return std::make_unique<XvfbServer>();
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return nullptr;
  }
}

void StartUpToFirstFrame(benchmark::State& state, const char* scale) {
  auto server = StartServer(state);
  if (!server) return;
  double maxRssKib = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    ChildProcess demo({SX_DEMO_PATH},
                      {{"DISPLAY", server->Display()}, {"SX_EXIT_AFTER_FIRST_FRAME", "1"}, {"SX_SCALE", scale}});
    const int status = demo.Wait();
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("sxdemo did not end with exit code 0 after its first frame");
      return;
    }
    if (static_cast<double>(demo.Usage().ru_maxrss) > maxRssKib) maxRssKib = static_cast<double>(demo.Usage().ru_maxrss);
  }
  state.counters["nodes"] = kSampleNodes;
  state.counters["peak_rss_kib"] = maxRssKib;
}

void BM_StartUpToFirstFrame(benchmark::State& state) { StartUpToFirstFrame(state, "1"); }
BENCHMARK(BM_StartUpToFirstFrame)->Arg(kSampleNodes)->Iterations(20)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_StartUpToFirstFrameAt2x(benchmark::State& state) { StartUpToFirstFrame(state, "2"); }
BENCHMARK(BM_StartUpToFirstFrameAt2x)->Arg(kSampleNodes)->Iterations(20)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// CPU ticks (utime + stime) the idle program uses in 2 s, 3 s after its start.
void BM_IdleCpuTicks(benchmark::State& state) {
  using namespace std::chrono_literals;
  auto server = StartServer(state);
  if (!server) return;
  long ticks = 0;
  for (auto _ : state) {
    ChildProcess demo({SX_DEMO_PATH},
                      {{"DISPLAY", server->Display()}, {"SX_EXIT_AFTER_FIRST_FRAME", ""}, {"SX_SCALE", "1"}});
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
BENCHMARK(BM_IdleCpuTicks)->Arg(kSampleNodes)->Iterations(1)->Unit(benchmark::kSecond);

// Everything the window system has to do, done, as between two pieces of input.
void Settle() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// The main window in this process on the private Xvfb; each toggle re-creates the tree
// and puts its frame through the X11 presenter.
void HideScrollBarsToggleOnX11(benchmark::State& state, const char* scale) {
  auto server = StartServer(state);
  if (!server) return;
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  setenv("DISPLAY", server->Display().c_str(), 1);
  setenv("SX_SCALE", scale, 1);
  platform::SetPresenter(platform::MakeX11Presenter());
  unsetenv("SX_SCALE");
  if (saved.empty()) unsetenv("DISPLAY");
  else setenv("DISPLAY", saved.c_str(), 1);

  Application->CreateForm(ClassOf<TForm1>(), Form1);
  Form1->Show();
  for (int i = 0; i < 50; ++i) {   // the map and its exposure come back from the server
    Settle();
    usleep(2000);
  }
  auto* tree = static_cast<TsxTreeView*>(Form1->TreeView1);
  for (auto _ : state) {
    tree->SetHideScrollBars(!tree->HideScrollBars());
    Settle();
  }
  state.counters["nodes"] = kSampleNodes;
  TCustomForm* form = Form1;
  Form1 = nullptr;
  FreeAndNil(form);
  platform::headless::Use();   // closes the X11 presenter before its server goes
}

void BM_HideScrollBarsToggleX11(benchmark::State& state) { HideScrollBarsToggleOnX11(state, "1"); }
BENCHMARK(BM_HideScrollBarsToggleX11)->Arg(kSampleNodes)->Unit(benchmark::kMicrosecond);

void BM_HideScrollBarsToggleX11At2x(benchmark::State& state) { HideScrollBarsToggleOnX11(state, "2"); }
BENCHMARK(BM_HideScrollBarsToggleX11At2x)->Arg(kSampleNodes)->Unit(benchmark::kMicrosecond);

}  // namespace
