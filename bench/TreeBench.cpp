// The tree operations a person waits for, on the headless presenter and, where server
// round trips matter, on the real X11 presenter.  Each figure is registered per tree
// shape ("BM_Name/shape/N"); N = 21 is the program's own sample.  Set-up and tear-down
// of each step are kept out of the measured time.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "bench/BenchTree.h"
#include "bench/TargetReporter.h"
#include "classlib/controls/Application.h"
#include "component_class/sxChgCompo.h"
#include "platform/CommCtrl.h"
#include "platform/WinUser.h"

namespace {

using Clock = std::chrono::steady_clock;
using Kind = BenchDisplay::Kind;

double Seconds(Clock::time_point Start) { return std::chrono::duration<double>(Clock::now() - Start).count(); }

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Wall time per iteration is the figure; CPU time per iteration goes beside it.
class CpuMeter {
 public:
  explicit CpuMeter(benchmark::State& State) : FState(State), FStart(CpuSeconds()) {}
  ~CpuMeter() {
    if (FState.iterations() > 0)
      FState.counters["cpu_us"] = (CpuSeconds() - FStart) * 1e6 / static_cast<double>(FState.iterations());
  }
  CpuMeter(const CpuMeter&) = delete;
  CpuMeter& operator=(const CpuMeter&) = delete;

 private:
  benchmark::State& FState;
  double FStart;
};

int Nodes(const benchmark::State& State) { return static_cast<int>(State.range(0)); }

// Fills the caches with other data, so that a step on a small tree starts as cold as one
// on a large tree does: a person's program has done other work in between.  It also
// gives the memory the last step freed back to the system: a step on a large tree gets
// its memory fresh from the system (too large for the allocator to keep), and so does a
// person's program, which builds its tree once; a small one would otherwise reuse the
// last step's pages and look faster per node than it is.
void EvictCaches() {
  static std::vector<unsigned char> other(64u << 20);
  static unsigned char round = 0;
  ++round;
  for (std::size_t i = 0; i < other.size(); i += 64) other[i] = round;
  benchmark::DoNotOptimize(other.data());
  malloc_trim(0);
}

void FillAndFullExpand(benchmark::State& state, TreeShape shape) {
  const int nodes = Nodes(state);
  BenchTree host(nodes, shape);
  TsxTreeView* tree = host.Tree();
  double fill = 0, expand = 0;
  for (auto _ : state) {
    tree->Items()->Clear();
    BenchDisplay::Pump();
    EvictCaches();
    const auto start = Clock::now();
    tree->Items()->BeginUpdate();
    BenchTree::AddNodes(tree, nodes, shape);
    const auto filled = Clock::now();
    tree->FullExpand();
    tree->Items()->EndUpdate();
    const double all = Seconds(start);
    state.SetIterationTime(all);
    expand += Seconds(filled);
    fill += all - Seconds(filled);
    if (tree->Items()->Count() != nodes) state.SkipWithError("wrong node count");
  }
  state.counters["fill_ms"] = fill * 1e3 / static_cast<double>(state.iterations());
  state.counters["expand_ms"] = expand * 1e3 / static_cast<double>(state.iterations());
}

void HideScrollBarsToggle(benchmark::State& state, TreeShape shape, Kind display, double scale = 1.0) {
  BenchTree host(Nodes(state), shape, display, scale);
  TsxTreeView* tree = host.Tree();
  const HWND form = host.Form()->Handle();
  CpuMeter cpu(state);
  for (auto _ : state) {
    const long frames = BenchDisplay::Frames(form);
    tree->SetHideScrollBars(!tree->HideScrollBars());
    if (!BenchDisplay::PumpUntilFrame(form, frames)) {
      state.SkipWithError("the toggle presented no frame");
      break;
    }
  }
}

void PaintScrolledToMiddle(benchmark::State& state, TreeShape shape) {
  BenchTree host(Nodes(state), shape);
  TsxTreeView* tree = host.Tree();
  TTreeNode* middle = tree->Items()->Item(host.Nodes() / 2);
  tree->SetTopItem(middle);
  BenchDisplay::Pump();
  if (tree->TopItem() != middle) state.SkipWithError("not scrolled to the middle");
  const HWND window = tree->Handle();
  for (auto _ : state) {
    InvalidateRect(window, nullptr, TRUE);
    BenchDisplay::Pump();
  }
}

// Up and Down in turn with the last node selected, the view at the end of the tree.
void KeyUpDown(benchmark::State& state, TreeShape shape, Kind display) {
  BenchTree host(Nodes(state), shape, display);
  TsxTreeView* tree = host.Tree();
  const HWND window = tree->Handle();
  tree->SetSelected(BenchTree::LastNode(tree));
  SetFocus(window);
  BenchDisplay::Pump();
  BenchDisplay::Key(window, VK_UP);
  BenchDisplay::PumpUntilFrame(window, BenchDisplay::Frames(window));
  TTreeNode* const before = tree->Selected();
  bool up = false;
  CpuMeter cpu(state);
  for (auto _ : state) {
    const long frames = BenchDisplay::Frames(window);
    BenchDisplay::Key(window, up ? VK_UP : VK_DOWN);
    up = !up;
    if (!BenchDisplay::PumpUntilFrame(window, frames)) {
      state.SkipWithError("the key press presented no frame");
      break;
    }
  }
  if (tree->Selected() != before && tree->Selected() != BenchTree::LastNode(tree))
    state.SkipWithError("the keys did not move the selection by one row");
}

// The first visible node set to the middle of the tree and to a quarter of it in turn.
void ScrollToAnywhere(benchmark::State& state, TreeShape shape) {
  BenchTree host(Nodes(state), shape);
  TsxTreeView* tree = host.Tree();
  TTreeNode* const targets[] = {tree->Items()->Item(host.Nodes() / 2), tree->Items()->Item(host.Nodes() / 4)};
  int next = 0;
  for (auto _ : state) {
    tree->SetTopItem(targets[next]);
    BenchDisplay::Pump();
    if (tree->TopItem() != targets[next]) {
      state.SkipWithError("the view did not scroll there");
      break;
    }
    next ^= 1;
  }
}

// The pointer moved between the labels of two rows in turn, the view at the end of the
// tree: each move changes the hot row.
void Hover(benchmark::State& state, TreeShape shape, Kind display) {
  BenchTree host(Nodes(state), shape, display);
  TsxTreeView* tree = host.Tree();
  const HWND window = tree->Handle();
  tree->SetSelected(BenchTree::LastNode(tree));
  BenchDisplay::Pump();
  const int rowHeight = [&] {
    RECT r{};
    const auto top = reinterpret_cast<HTREEITEM>(tree->TopItem());
    std::memcpy(static_cast<void*>(&r), &top, sizeof top);
    SendMessageW(window, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r));
    return static_cast<int>(r.bottom - r.top);
  }();
  const int ys[] = {rowHeight * 2 + rowHeight / 2, rowHeight * 5 + rowHeight / 2};
  BenchDisplay::MouseMove(window, 40, ys[1]);
  BenchDisplay::PumpUntilFrame(window, BenchDisplay::Frames(window));
  int next = 0;
  CpuMeter cpu(state);
  for (auto _ : state) {
    const long frames = BenchDisplay::Frames(window);
    BenchDisplay::MouseMove(window, 40, ys[next]);
    next ^= 1;
    if (!BenchDisplay::PumpUntilFrame(window, frames)) {
      state.SkipWithError("the pointer move presented no frame");
      break;
    }
  }
}

void ChangeClass(benchmark::State& state, TreeShape shape) {
  const int nodes = Nodes(state);
  BenchDisplay::Use(Kind::Headless);
  TCustomForm* form = Construct<TForm>(Application);
  form->SetClientWidth(BenchTree::kWidth);
  form->SetClientHeight(BenchTree::kHeight);
  form->Show();
  BenchDisplay::Pump();
  for (auto _ : state) {
    TTreeView* old = BenchTree::NewTreeView(form, "TreeView1", nodes, shape);
    BenchDisplay::Pump();
    EvictCaches();
    const auto start = Clock::now();
    TComponent* replacement = ChangeComponentClass(old, ClassOf<TsxTreeView>());
    state.SetIterationTime(Seconds(start));
    auto* tree = dynamic_cast<TsxTreeView*>(replacement);
    if (!tree || tree->Items()->Count() != nodes) state.SkipWithError("the replacement lost its nodes");
    FreeObject(replacement);
  }
  FreeAndNil(form);
  BenchDisplay::Use(Kind::Headless);
}

// Registers Name/shape/N for every shape; the sample (N = 21) once, under "blocks".
void Register(const std::string& Name, const std::function<void(benchmark::State&, TreeShape)>& Run, bool ManualTime,
              benchmark::TimeUnit Unit, bool WithSample = true) {
  for (const TreeShape shape : kTreeShapes) {
    auto* b = benchmark::RegisterBenchmark((Name + "/" + ShapeName(shape)).c_str(),
                                           [Run, shape](benchmark::State& s) { Run(s, shape); });
    if (WithSample && shape == TreeShape::Blocks) b->Arg(BenchTree::kSampleNodes);
    TargetReporter::WithFastest(b->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(Unit));
    if (ManualTime) b->UseManualTime();
  }
}

[[maybe_unused]] const bool kRegistered = [] {
  using namespace std::placeholders;
  Register("BM_FillAndFullExpand", FillAndFullExpand, true, benchmark::kMillisecond);
  Register("BM_HideScrollBarsToggle", std::bind(HideScrollBarsToggle, _1, _2, Kind::Headless, 1.0), false,
           benchmark::kMicrosecond);
  Register("BM_PaintScrolledToMiddle", PaintScrolledToMiddle, false, benchmark::kMicrosecond);
  Register("BM_KeyUpDown", std::bind(KeyUpDown, _1, _2, Kind::Headless), false, benchmark::kMicrosecond);
  Register("BM_ScrollToAnywhere", ScrollToAnywhere, false, benchmark::kMicrosecond);
  Register("BM_Hover", std::bind(Hover, _1, _2, Kind::Headless), false, benchmark::kMicrosecond);
  Register("BM_ChangeComponentClass", ChangeClass, true, benchmark::kMillisecond);
  Register("BM_X11HideScrollBarsToggle", std::bind(HideScrollBarsToggle, _1, _2, Kind::X11, 1.0), false,
           benchmark::kMicrosecond);
  // The sample's toggle on a desktop of scale 2: four times the pixels, text laid out for them.
  for (const Kind display : {Kind::Headless, Kind::X11})
    benchmark::RegisterBenchmark(
        display == Kind::X11 ? "BM_X11HideScrollBarsToggleAt2x/blocks" : "BM_HideScrollBarsToggleAt2x/blocks",
        [display](benchmark::State& s) { HideScrollBarsToggle(s, TreeShape::Blocks, display, 2.0); })
        ->Arg(BenchTree::kSampleNodes)
        ->Unit(benchmark::kMicrosecond);
  Register("BM_X11KeyUpDown", std::bind(KeyUpDown, _1, _2, Kind::X11), false, benchmark::kMicrosecond);
  Register("BM_X11Hover", std::bind(Hover, _1, _2, Kind::X11), false, benchmark::kMicrosecond);
  // On Wayland the sample only: beside X11's figure, not a growth of its own.
  benchmark::RegisterBenchmark("BM_WaylandHideScrollBarsToggle/blocks",
                               [](benchmark::State& s) { HideScrollBarsToggle(s, TreeShape::Blocks, Kind::Wayland); })
      ->Arg(BenchTree::kSampleNodes)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("BM_WaylandHover/blocks",
                               [](benchmark::State& s) { Hover(s, TreeShape::Blocks, Kind::Wayland); })
      ->Arg(BenchTree::kSampleNodes)
      ->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace
