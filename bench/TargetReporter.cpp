#include "bench/TargetReporter.h"

#include <cstdio>

namespace {

std::string Key(const std::string& Name, int Nodes) { return Name + "/" + std::to_string(Nodes); }

std::string Duration(double Seconds) {
  char text[32];
  if (Seconds >= 1) std::snprintf(text, sizeof text, "%.2f s", Seconds);
  else if (Seconds >= 1e-3) std::snprintf(text, sizeof text, "%.2f ms", Seconds * 1e3);
  else std::snprintf(text, sizeof text, "%.1f us", Seconds * 1e6);
  return text;
}

std::string Count(int Nodes) {
  if (Nodes >= 1'000'000 && Nodes % 1'000'000 == 0) return std::to_string(Nodes / 1'000'000) + "M";
  if (Nodes >= 1000 && Nodes % 1000 == 0) return std::to_string(Nodes / 1000) + "k";
  return std::to_string(Nodes);
}

}  // namespace

void TargetReporter::ReportRuns(const std::vector<Run>& Runs) {
  ConsoleReporter::ReportRuns(Runs);
  for (const Run& run : Runs) {
    if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations <= 0) continue;
    const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
    const std::string key = run.run_name.function_name + "/" + run.run_name.args;
    auto [it, added] = FFigures.try_emplace(key);
    if (added || seconds < it->second.Seconds) it->second.Seconds = seconds;
    for (const auto& [name, counter] : run.counters) it->second.Counters[name] = counter.value;
  }
}

const TargetReporter::Figure* TargetReporter::Find(const std::string& Name, int Nodes,
                                                   const std::string& Suffix) const {
  auto it = FFigures.find(Key(Name, Nodes) + Suffix);
  return it == FFigures.end() ? nullptr : &it->second;
}

void TargetReporter::Ratio(const char* Label, const std::string& Name, int Small, int Large, double Limit,
                           const std::string& Suffix) {
  const Figure* small = Find(Name, Small, Suffix);
  const Figure* large = Find(Name, Large, Suffix);
  if (!small || !large || small->Seconds <= 0) {
    std::printf("  %-28s not measured\n", Label);
    return;
  }
  const double ratio = large->Seconds / small->Seconds;
  const bool met = ratio <= Limit;
  FAllMet = FAllMet && met;
  std::printf("  %-28s N=%-5s %10s   N=%-5s %10s   %5.2fx (at most %.1fx)  %s\n", Label, Count(Small).c_str(),
              Duration(small->Seconds).c_str(), Count(Large).c_str(), Duration(large->Seconds).c_str(), ratio, Limit,
              met ? "met" : "MISSED");
}

void TargetReporter::Counter(const char* Label, const std::string& Name, int Nodes, const std::string& CounterKey,
                             double Limit) {
  const Figure* f = Find(Name, Nodes);
  auto it = f ? f->Counters.find(CounterKey) : decltype(f->Counters.end()){};
  if (!f || it == f->Counters.end()) {
    std::printf("  %-28s not measured\n", Label);
    return;
  }
  if (Limit < 0) {
    std::printf("  %-28s N=%-5s %10.1f %s\n", Label, Count(Nodes).c_str(), it->second, CounterKey.c_str());
    return;
  }
  const bool met = it->second <= Limit;
  FAllMet = FAllMet && met;
  std::printf("  %-28s N=%-5s %10.0f %s (at most %.0f)  %s\n", Label, Count(Nodes).c_str(), it->second,
              CounterKey.c_str(), Limit, met ? "met" : "MISSED");
}

void TargetReporter::Scaled(const char* Label, const std::string& AtOne, const std::string& AtTwo) {
  const Figure* one = Find(AtOne, 21);
  const Figure* two = Find(AtTwo, 21);
  std::printf("  %-28s N=%-5s", Label, "21");
  std::printf(" 1x %10s", one ? Duration(one->Seconds).c_str() : "-");
  std::printf("   2x %10s", two ? Duration(two->Seconds).c_str() : "-");
  if (one && two && one->Seconds > 0) std::printf("   %5.2fx", two->Seconds / one->Seconds);
  std::printf("\n");
}

void TargetReporter::Finalize() {
  ConsoleReporter::Finalize();
  std::printf("\nTargets\n");
  Ratio("HideScrollBars toggle", "BM_HideScrollBarsToggle", 21, 1'000'000, 1.5);
  Ratio("paint, scrolled to middle", "BM_PaintScrolledToMiddle", 21, 1'000'000, 1.5);
  Ratio("fill + FullExpand", "BM_FillAndFullExpand", 100'000, 1'000'000, 12);
  Ratio("ChangeComponentClass", "BM_ChangeComponentClass", 100'000, 1'000'000, 12);
  Ratio("label edit keystroke", "BM_LabelEditKeystroke", 100, 20'000, 1.5, "/0");
  Ratio("label edit keystroke, X11", "BM_LabelEditKeystroke", 100, 20'000, 1.5, "/1");
  Counter("16000 x 16000: RSS growth", "BM_HugeWindowMemory", 0, "grown_kib", 20'000);
  Counter("16000 x 16000, X11: growth", "BM_HugeWindowMemory", 1, "grown_kib", 20'000);
  Counter("16000 x 16000 and back, X11", "BM_HugeWindowMemory", 1, "kept_kib", 5'000);
  Counter("idle CPU ticks in 2 s", "BM_IdleCpuTicks", 21, "idle_ticks", 0);
  std::printf("Figures\n");
  Scaled("start-up to first frame", "BM_StartUpToFirstFrame", "BM_StartUpToFirstFrameAt2x");
  Scaled("toggle, headless", "BM_HideScrollBarsToggle", "BM_HideScrollBarsToggleAt2x");
  Scaled("toggle, X11", "BM_HideScrollBarsToggleX11", "BM_HideScrollBarsToggleX11At2x");
  Counter("program peak RSS at start", "BM_StartUpToFirstFrame", 21, "peak_rss_kib", -1);
  Counter("program peak RSS at start, 2x", "BM_StartUpToFirstFrameAt2x", 21, "peak_rss_kib", -1);
  Counter("peak memory per node", "BM_NodeMemory", 1'000'000, "peak_bytes_per_node", -1);
  Counter("resident memory per node", "BM_NodeMemory", 1'000'000, "rss_bytes_per_node", -1);
  Counter("typing 20,000: last keys", "BM_LabelEditTyping", 20'000, "last_keys_us", -1);
  Counter("typing 20,000: RSS growth", "BM_LabelEditTyping", 20'000, "rss_growth_kib", -1);
  std::printf("%s\n", FAllMet ? "No target missed." : "A target was missed.");
  std::fflush(stdout);
}
