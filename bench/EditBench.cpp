// Editing a tree node's label in place, as a person types: the cost of a keystroke at a
// text length, under the headless presenter and on a private Xvfb through the X11
// presenter, and the time and memory of typing a long label from nothing.

#include <benchmark/benchmark.h>

#include <chrono>
#include <exception>
#include <optional>
#include <string>

#include "bench/BenchDisplay.h"
#include "bench/ProcessStatus.h"
#include "bench/TargetReporter.h"
#include "classlib/controls/Application.h"
#include "classlib/controls/Form.h"
#include "classlib/treeview/TreeView.h"
#include "platform/CommCtrl.h"
#include "platform/WinUser.h"

namespace {

// A form with a tree of one node whose label is being edited, holding Length characters
// with the caret at the end, shown on a fresh presenter of the given kind.
class EditHost {
 public:
  EditHost(int Length, BenchDisplay::Kind Display) {
    BenchDisplay::Use(Display);
    FForm = Construct<TForm>(Application);
    FForm->SetClientWidth(300);
    FForm->SetClientHeight(200);
    auto* tree = Construct<TTreeView>(FForm);
    tree->SetParent(FForm);
    tree->SetBounds(0, 0, 300, 200);
    TTreeNode* node = tree->Items()->Add(nullptr, "label");
    FForm->Show();
    BenchDisplay::Pump();
    tree->SetFocus();
    node->EditText();
    FEdit = reinterpret_cast<HWND>(SendMessageW(tree->Handle(), TVM_GETEDITCONTROL, 0, 0));
    if (FEdit) {
      std::wstring text;
      while (static_cast<int>(text.size()) < Length) text += L"typed text ";
      text.resize(static_cast<std::size_t>(Length));
      SetWindowTextW(FEdit, text.c_str());
      SendMessageW(FEdit, EM_SETSEL, static_cast<WPARAM>(Length), static_cast<LPARAM>(Length));
    }
    BenchDisplay::Pump();
  }
  ~EditHost() {
    FreeAndNil(FForm);
    BenchDisplay::Use(BenchDisplay::Kind::Headless);
  }
  EditHost(const EditHost&) = delete;
  EditHost& operator=(const EditHost&) = delete;

  HWND Edit() const { return FEdit; }
  // One keystroke, with the paint and present it causes.
  void Type(wchar_t Ch) {
    SendMessageW(FEdit, WM_CHAR, Ch, 0);
    BenchDisplay::Pump();
  }
  void Backspace() {
    SendMessageW(FEdit, WM_KEYDOWN, VK_BACK, 0);
    BenchDisplay::Pump();
  }

 private:
  TForm* FForm = nullptr;
  HWND FEdit = nullptr;
};

// Arguments: text length, presenter (0 headless, 1 X11 on the benchmarks' private Xvfb).
// One iteration types a character and takes it back.
void BM_LabelEditKeystroke(benchmark::State& state) {
  const int length = static_cast<int>(state.range(0));
  {
    std::optional<EditHost> host;
    try {
      host.emplace(length, state.range(1) == 1 ? BenchDisplay::Kind::X11 : BenchDisplay::Kind::Headless);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      return;
    }
    if (!host->Edit()) {
      state.SkipWithError("no label edit");
      return;
    }
    for (auto _ : state) {
      host->Type(L'x');
      host->Backspace();
    }
    if (GetWindowTextLengthW(host->Edit()) != length) state.SkipWithError("the text changed");
  }
  state.counters["nodes"] = length;
}
[[maybe_unused]] auto* const kKeystroke =
    TargetReporter::WithFastest(benchmark::RegisterBenchmark("BM_LabelEditKeystroke", BM_LabelEditKeystroke)
                                    ->Args({100, 0})
                                    ->Args({20'000, 0})
                                    ->Args({100, 1})
                                    ->Args({20'000, 1})
                                    ->Unit(benchmark::kMicrosecond));

// Types N characters into an empty label edit, one keystroke and paint at a time: the
// time of the last thousand keystrokes, and how much the resident size grew.
void BM_LabelEditTyping(benchmark::State& state) {
  const int length = static_cast<int>(state.range(0));
  double lastPerKeyUs = 0;
  long growthKib = 0;
  for (auto _ : state) {
    EditHost host(0, BenchDisplay::Kind::Headless);
    const long before = StatusKib("VmRSS");
    auto lastStart = std::chrono::steady_clock::now();
    for (int i = 0; i < length; ++i) {
      if (i == length - 1000) lastStart = std::chrono::steady_clock::now();
      host.Type(i % 7 == 6 ? L' ' : static_cast<wchar_t>(L'a' + i % 26));
    }
    lastPerKeyUs = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - lastStart).count() /
                   std::min(1000, length);
    growthKib = StatusKib("VmRSS") - before;
    if (GetWindowTextLengthW(host.Edit()) != length) state.SkipWithError("not every character arrived");
  }
  state.counters["nodes"] = length;
  state.counters["last_keys_us"] = lastPerKeyUs;
  state.counters["rss_growth_kib"] = static_cast<double>(growthKib);
}
BENCHMARK(BM_LabelEditTyping)->Arg(20'000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
