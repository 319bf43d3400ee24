// Painting memory of a window resized far beyond the screen (16000 x 16000) and back,
// under the headless presenter and on a private Xvfb through the X11 presenter.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "bench/ProcessStatus.h"
#include "bench/XvfbServer.h"
#include "classlib/controls/Application.h"
#include "classlib/controls/Form.h"
#include "platform/Headless.h"
#include "platform/WinUser.h"

namespace {

void Settle() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// Argument: presenter (0 headless, 1 X11 on a private Xvfb of 1280 x 1024).
void BM_HugeWindowMemory(benchmark::State& state) {
  std::unique_ptr<XvfbServer> server;
  if (state.range(0) == 1) {
    try {
      server = std::make_unique<XvfbServer>();
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
    setenv("DISPLAY", server->Display().c_str(), 1);
    platform::SetPresenter(platform::MakeX11Presenter());
  } else {
    platform::headless::Use();
  }
  long grown = 0, kept = 0;
  for (auto _ : state) {
    TForm* form = Construct<TForm>(Application);
    form->SetBounds(0, 0, 203, 259);
    form->Show();
    Settle();
    const long before = StatusKib("VmRSS");
    form->SetBounds(0, 0, 16000, 16000);
    Settle();
    grown = StatusKib("VmRSS") - before;
    form->SetBounds(0, 0, 203, 259);
    Settle();
    kept = StatusKib("VmRSS") - before;
    FreeAndNil(form);
    Settle();
  }
  platform::headless::Use();
  state.counters["nodes"] = static_cast<double>(state.range(0));
  state.counters["grown_kib"] = static_cast<double>(grown);
  state.counters["kept_kib"] = static_cast<double>(kept);
}
BENCHMARK(BM_HugeWindowMemory)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
