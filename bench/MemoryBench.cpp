/*
 * Measures how much resident memory a tree takes per node. For each shape in kTreeShapes a
 * benchmark starts this binary again as a child. RunNodeMemoryChild, on the child's side, fills
 * the tree between readings of its own process status and prints three KiB figures, which the
 * parent parses and turns into bytes per node.
 */
#include <benchmark/benchmark.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "bench/BenchTree.h"
#include "bench/ProcessStatus.h"
#include "bench/ChildProcess.h"
#include "bench/NodeMemory.h"
#include "platform/Headless.h"

namespace {

// Peak and current resident size of a fresh process filling N nodes, per node.
void NodeMemory(benchmark::State& state, TreeShape shape) {
  const int nodes = static_cast<int>(state.range(0));
  long baseline = 0, peak = 0, resident = 0;
  for (auto _ : state) {
    ChildProcess child({"/proc/self/exe", kNodeMemoryFlag, std::to_string(nodes), ShapeName(shape)}, {}, true);
    std::istringstream out(child.ReadOutput());
    const int status = child.Wait();
    if (!(out >> baseline >> peak >> resident) || status != 0) {
      state.SkipWithError("the measuring process failed");
      return;
    }
  }
  state.counters["nodes"] = nodes;
  // 50,000 KiB above the baseline over a million nodes gives 50,000 * 1024 / 1,000,000 = 51.2
  // bytes.
  state.counters["peak_bytes_per_node"] = static_cast<double>(peak - baseline) * 1024.0 / nodes;
  state.counters["rss_bytes_per_node"] = static_cast<double>(resident - baseline) * 1024.0 / nodes;
}
[[maybe_unused]] const bool kRegistered = [] {
  for (const TreeShape shape : kTreeShapes)
    benchmark::RegisterBenchmark((std::string("BM_NodeMemory/") + ShapeName(shape)).c_str(),
                                 [shape](benchmark::State& s) { NodeMemory(s, shape); })
        ->Arg(1'000'000)
        ->Iterations(1)
        ->Repetitions(1)
        ->Unit(benchmark::kMillisecond);
  return true;
}();

}  // namespace

int RunNodeMemoryChild(int Nodes, const std::string& Shape) {
  // A name that matches no shape leaves Blocks.
  TreeShape shape = TreeShape::Blocks;
  for (const TreeShape s : kTreeShapes)
    if (Shape == ShapeName(s)) shape = s;
  BenchTree host(0, shape);
  TsxTreeView* tree = host.Tree();
  // Read while the tree is still empty, so what the process already uses drops out of both
  // differences.
  const long baseline = StatusKib("VmRSS");
  { std::ofstream("/proc/self/clear_refs") << "5"; }  // peak := current
  tree->Items()->BeginUpdate();
  BenchTree::AddNodes(tree, Nodes, shape);
  tree->FullExpand();
  tree->Items()->EndUpdate();
  BenchTree::SelectFirst(tree);
  BenchDisplay::Pump();
  // A wrong count ends with exit code 1 and no output, so the parent reports an error instead of
  // figures.
  if (tree->Items()->Count() != Nodes) return 1;
  std::cout << baseline << ' ' << StatusKib("VmHWM") << ' ' << StatusKib("VmRSS") << '\n';
  return 0;
}
