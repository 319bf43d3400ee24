// Painting memory of a window resized far beyond the screen (16000 x 16000) and back,
// under the headless presenter and on a private Xvfb through the X11 presenter.

#include <benchmark/benchmark.h>

#include <exception>

#include "bench/BenchDisplay.h"
#include "bench/ProcessStatus.h"
#include "classlib/controls/Application.h"
#include "classlib/controls/Form.h"

namespace {

// Argument: presenter (0 headless, 1 X11 on the benchmarks' private Xvfb of 1280 x 1024).
void BM_HugeWindowMemory(benchmark::State& state) {
  try {
    BenchDisplay::Use(state.range(0) == 1 ? BenchDisplay::Kind::X11 : BenchDisplay::Kind::Headless);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  long grown = 0, kept = 0;
  for (auto _ : state) {
    TForm* form = Construct<TForm>(Application);
    form->SetBounds(0, 0, 203, 259);
    form->Show();
    BenchDisplay::Pump();
    const long before = StatusKib("VmRSS");
    form->SetBounds(0, 0, 16000, 16000);
    BenchDisplay::Pump();
    grown = StatusKib("VmRSS") - before;
    form->SetBounds(0, 0, 203, 259);
    BenchDisplay::Pump();
    kept = StatusKib("VmRSS") - before;
    FreeAndNil(form);
    BenchDisplay::Pump();
  }
  BenchDisplay::Use(BenchDisplay::Kind::Headless);
  state.counters["nodes"] = static_cast<double>(state.range(0));
  state.counters["grown_kib"] = static_cast<double>(grown);
  state.counters["kept_kib"] = static_cast<double>(kept);
}
BENCHMARK(BM_HugeWindowMemory)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
