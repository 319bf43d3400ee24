// The tree operations a person waits for, under the headless presenter.  Arguments are
// node counts; set-up and tear-down of each step are kept out of the measured time.

#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/BenchTree.h"
#include "classlib/controls/Application.h"
#include "component_class/sxChgCompo.h"
#include "platform/Headless.h"
#include "platform/WinUser.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point Start) {
  return std::chrono::duration<double>(Clock::now() - Start).count();
}

void BM_FillAndFullExpand(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  BenchTree host(nodes);
  TsxTreeView* tree = host.Tree();
  for (auto _ : state) {
    tree->Items()->Clear();
    platform::headless::Pump();
    const auto start = Clock::now();
    tree->Items()->BeginUpdate();
    BenchTree::AddNodes(tree, nodes);
    tree->FullExpand();
    tree->Items()->EndUpdate();
    state.SetIterationTime(Seconds(start));
    if (tree->Items()->Count() != nodes) state.SkipWithError("wrong node count");
  }
  state.counters["nodes"] = nodes;
}
BENCHMARK(BM_FillAndFullExpand)->Arg(21)->Arg(100'000)->Arg(1'000'000)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void HideScrollBarsToggle(benchmark::State& state, double scale) {
  BenchTree host(static_cast<int>(state.range(0)), scale);
  TsxTreeView* tree = host.Tree();
  const int frames = platform::headless::FramesPresented(host.Form()->Handle());
  for (auto _ : state) {
    tree->SetHideScrollBars(!tree->HideScrollBars());
    platform::headless::Pump();
  }
  if (platform::headless::FramesPresented(host.Form()->Handle()) == frames)
    state.SkipWithError("the toggle presented no frame");
  state.counters["nodes"] = static_cast<double>(host.Nodes());
}

void BM_HideScrollBarsToggle(benchmark::State& state) { HideScrollBarsToggle(state, 1.0); }
BENCHMARK(BM_HideScrollBarsToggle)->Arg(21)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)
    ->Unit(benchmark::kMicrosecond);

// The same on a desktop of scale 2: four times the pixels, text laid out for them.
void BM_HideScrollBarsToggleAt2x(benchmark::State& state) { HideScrollBarsToggle(state, 2.0); }
BENCHMARK(BM_HideScrollBarsToggleAt2x)->Arg(21)->Unit(benchmark::kMicrosecond);

void BM_PaintScrolledToMiddle(benchmark::State& state) {
  BenchTree host(static_cast<int>(state.range(0)));
  TsxTreeView* tree = host.Tree();
  tree->SetTopItem(tree->Items()->Item(host.Nodes() / 2));
  platform::headless::Pump();
  if (tree->TopItem() != tree->Items()->Item(host.Nodes() / 2)) state.SkipWithError("not scrolled to the middle");
  const HWND window = tree->Handle();
  for (auto _ : state) {
    InvalidateRect(window, nullptr, TRUE);
    platform::headless::Pump();
  }
  state.counters["nodes"] = static_cast<double>(host.Nodes());
}
BENCHMARK(BM_PaintScrolledToMiddle)->Arg(21)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

void BM_ChangeComponentClass(benchmark::State& state) {
  const int nodes = static_cast<int>(state.range(0));
  platform::headless::Use();
  TCustomForm* form = Construct<TForm>(Application);
  form->SetClientWidth(BenchTree::kWidth);
  form->SetClientHeight(BenchTree::kHeight);
  form->Show();
  platform::headless::Pump();
  for (auto _ : state) {
    TTreeView* old = BenchTree::NewTreeView(form, "TreeView1", nodes);
    platform::headless::Pump();
    const auto start = Clock::now();
    TComponent* replacement = ChangeComponentClass(old, TComponentClass::Of<TsxTreeView>());
    state.SetIterationTime(Seconds(start));
    auto* tree = dynamic_cast<TsxTreeView*>(replacement);
    if (!tree || tree->Items()->Count() != nodes) state.SkipWithError("the replacement lost its nodes");
    FreeObject(replacement);
  }
  FreeAndNil(form);
  platform::headless::Use();
  state.counters["nodes"] = nodes;
}
BENCHMARK(BM_ChangeComponentClass)->Arg(21)->Arg(100'000)->Arg(1'000'000)->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
