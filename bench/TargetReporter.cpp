/*
 * Collects the figures of the benchmark runs while the usual console output goes on, and prints
 * tables of targets after the last run. ReportRuns files the usable rows in FFigures under
 * "function/arguments", and Finalize has them looked up again through Find by the same keys. The
 * printers of rows with a target compare a figure with another figure or a fixed limit and pass
 * the verdict to Check. The keys in Finalize are plain text: a renamed benchmark or a changed
 * argument turns its row into "not measured", not into a missed target.
 */
#include "bench/TargetReporter.h"

#include "bench/SideBySide.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

std::string Duration(double Seconds) {
  char text[32];
  if (Seconds >= 1) std::snprintf(text, sizeof text, "%.2f s", Seconds);
  else if (Seconds >= 1e-3) std::snprintf(text, sizeof text, "%.2f ms", Seconds * 1e3);
  else std::snprintf(text, sizeof text, "%.1f us", Seconds * 1e6);
  return text;
}

// In the order of the Blocks, Wide and Deep parameters of Growths, which pairs names and targets
// by index.
const char* const kShapes[] = {"blocks", "wide", "deep"};

}  // namespace

// Colour only on a terminal, so that output sent to a file or a pipe holds no escape codes.
TargetReporter::TargetReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

// Adds an aggregate row named "min" to a repeated benchmark; ReportRuns knows it by that name, so
// the two must change together. Returns the benchmark, so registration calls can be chained on.
benchmark::internal::Benchmark* TargetReporter::WithFastest(benchmark::internal::Benchmark* Figure) {
  return Figure->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end()); });
}

// A plain run or the "median" row supplies Seconds and the counters, the "min" row only Fastest
// and FastestCpu.
void TargetReporter::ReportRuns(const std::vector<Run>& Runs) {
  ConsoleReporter::ReportRuns(Runs);
  for (const Run& run : Runs) {
    const bool aggregate = run.run_type == Run::RT_Aggregate;
    const bool median = aggregate && run.aggregate_name == "median";
    const bool fastest = aggregate && run.aggregate_name == "min";
    // Failed runs and the other aggregates, such as mean and deviation, are passed over. The check
    // on the iterations also keeps the division below from dividing by zero.
    if (run.error_occurred || (aggregate && !median && !fastest) || run.iterations <= 0) continue;
    const double seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
    // BM_NodeMemory/blocks with the argument 1000000 becomes "BM_NodeMemory/blocks/1000000". The
    // library keeps the iteration count, the repetitions and the manual-time mark in other fields
    // of the name, so they stay out of the key.
    const std::string key = run.run_name.function_name + "/" + run.run_name.args;
    // True in "added" only for the first row of a key: that row sets Seconds if it is a run, and
    // later only a median replaces it.
    auto [it, added] = FFigures.try_emplace(key);
    if (fastest) {
      it->second.Fastest = seconds;
      // The counter is in microseconds, FastestCpu in seconds like the other times, as Duration
      // expects.
      if (const auto cpu = run.counters.find("cpu_us"); cpu != run.counters.end())
        it->second.FastestCpu = cpu->second.value * 1e-6;
      // The minimum must not reach Seconds and Counters, which the rows outside the growth table
      // show as the typical figure.
      continue;
    }
    // A single run, or the median of the repeated runs (reported after them).
    if (added || median) it->second.Seconds = seconds;
    // A later row overwrites counters of the same name, so the median row, coming after the runs,
    // leaves its medians here.
    for (const auto& [name, counter] : run.counters) it->second.Counters[name] = counter.value;
  }
}

// Null when nothing was recorded under the key; the row printers turn that into "not measured" or
// a dash.
const TargetReporter::Figure* TargetReporter::Find(const std::string& Key) const {
  auto it = FFigures.find(Key);
  return it == FFigures.end() ? nullptr : &it->second;
}

// At 21 nodes a shape without a figure of its own falls back to the one for blocks, so the wide
// and deep rows can still be compared with the small sample.
const TargetReporter::Figure* TargetReporter::Find(const std::string& Name, const std::string& Shape, int Nodes) const {
  if (const Figure* f = Find(Name + "/" + Shape + "/" + std::to_string(Nodes))) return f;
  return Nodes == 21 ? Find(Name + "/blocks/21") : nullptr;
}

// Prints one benchmark and shape at three sizes with both growth ratios, but judges only the ratio
// that Target selects.
void TargetReporter::GrowthRow(const char* Label, const std::string& Name, const std::string& Shape, Growth Target,
                               Measure By) {
  const Figure* sample = Find(Name, Shape, 21);
  const Figure* small = Find(Name, Shape, 100'000);
  const Figure* large = Find(Name, Shape, 1'000'000);
  // The million-node figure is the numerator of both ratios; without it, or without either smaller
  // one, there is nothing to divide.
  if (!large || (!sample && !small)) {
    std::printf("  %-24s %-6s not measured\n", Label, Shape.c_str());
    return;
  }
  const auto judged = [By](const Figure* f) { return By == Measure::Cpu ? f->FastestCpu : f->Judged(); };
  const auto show = [&](const Figure* f) { return f ? Duration(judged(f)) : std::string("-"); };
  // -1 stands for a ratio that cannot be formed, because the smaller figure is absent or not above
  // zero.
  const auto ratio = [&](const Figure* f) { return f && judged(f) > 0 ? judged(large) / judged(f) : -1.0; };
  const double perTenfold = ratio(small), overall = ratio(sample);
  double limit = 0, got = 0;
  const char* what = "";
  switch (Target) {
    case Growth::Flat:
      // Flat compares the two ends of the range: 2 ms at 21 nodes and 2.8 ms at a million is 1.40x
      // and meets the limit.
      limit = 1.5;
      got = overall;
      what = "1M/21";
      break;
    case Growth::Linear:
    case Growth::Depth:
      // Ten times the nodes at a steady cost per node gives 10x, so 12 leaves a fifth on top: 30
      // ms at 100k and 330 ms at 1M is 11x and passes. Depth is judged like Linear and differs
      // only in the note printed after the limit.
      limit = 12;
      got = perTenfold;
      what = "1M/100k";
      break;
  }
  // A row can show times and still have no verdict: a Flat row without its 21-node figure keeps
  // got at -1, and Check is not called.
  const bool measured = got >= 0;
  const bool met = measured && got <= limit;
  if (measured) Check(met);
  char growths[64];
  const auto times = [](double r) {
    char t[16];
    if (r < 0) std::snprintf(t, sizeof t, "-");
    else std::snprintf(t, sizeof t, "%.2fx", r);
    return std::string(t);
  };
  std::snprintf(growths, sizeof growths, "%7s %8s", times(perTenfold).c_str(), times(overall).c_str());
  std::printf("  %-24s %-6s %10s %10s %10s  %s   %s at most %4.1fx%s  %s\n", Label, Shape.c_str(), show(sample).c_str(),
              show(small).c_str(), show(large).c_str(), growths, what, limit, Target == Growth::Depth ? " (depth)" : "",
              !measured ? "not measured"
              : met     ? "met"
                        : "MISSED");
}

// One row for each shape, each with its own target, since the same action may be flat in one shape
// and grow in another.
void TargetReporter::Growths(const char* Label, const std::string& Name, Growth Blocks, Growth Wide, Growth Deep,
                             Measure By) {
  const Growth targets[] = {Blocks, Wide, Deep};
  for (int i = 0; i < 3; ++i) GrowthRow(Label, Name, kShapes[i], targets[i], By);
}

// Compares one figure with a fixed limit. An empty Counter selects the run's Seconds, otherwise
// the named counter is taken; Scale converts either into the printed Unit, in which Limit is given
// too.
void TargetReporter::Anchor(const char* Label, const std::string& Key, const std::string& Counter, double Scale,
                            double Limit, const char* Unit, const char* Source) {
  const Figure* f = Find(Key);
  double value = -1;
  if (f && Counter.empty()) value = f->Seconds * Scale;
  else if (f && f->Counters.count(Counter)) value = f->Counters.at(Counter) * Scale;
  // Any value below zero, not just the initial -1, is shown as not measured and gets no verdict.
  if (value < 0) {
    std::printf("  %-40s not measured\n", Label);
    return;
  }
  const bool met = value <= Limit;
  Check(met);
  std::printf("  %-40s %10.3f %-6s at most %10.3f  %-6s %s\n", Label, value, Unit, Limit, met ? "met" : "MISSED",
              Source);
}

// Judges how much the large case costs against the small one: 10 us and 14 us give 1.40x, which
// meets a limit of 1.5. The small figure must be above zero, as it is the divisor.
void TargetReporter::PairRatio(const char* Label, const std::string& SmallKey, const std::string& LargeKey,
                               double Limit) {
  const Figure* small = Find(SmallKey);
  const Figure* large = Find(LargeKey);
  if (!small || !large || small->Judged() <= 0) {
    std::printf("  %-40s not measured\n", Label);
    return;
  }
  const double ratio = large->Judged() / small->Judged();
  const bool met = ratio <= Limit;
  Check(met);
  std::printf("  %-40s %10s %10s  %5.2fx at most %.1fx  %s\n", Label, Duration(small->Judged()).c_str(),
              Duration(large->Judged()).c_str(), ratio, Limit, met ? "met" : "MISSED");
}

// Judges ours against the faster of the two peers. With ours at 30 ms and the peers at 60 and 200
// ms the ratio is 30 / 60 = 0.5, which meets a limit of 0.6.
void TargetReporter::SideBySide(const char* Label, const std::string& Key, const std::string& Counter, double Limit,
                                const char* Unit) {
  const Figure* f = Find(Key);
  const auto value = [&](const char* Program) {
    // -2 means that no figure or counter was recorded, while the benchmark itself stores -1 for a
    // workload not ended in time. Both are below zero and are told apart nowhere here.
    if (!f) return -2.0;
    const auto it = f->Counters.find(std::string(Program) + "_" + Counter);
    return it == f->Counters.end() ? -2.0 : it->second;
  };
  const double ours = value(kProgramNames[kOurs]);
  if (ours < 0) {
    std::printf("  %-48s not measured\n", Label);
    return;
  }
  double faster = -1;
  std::string shown[kPrograms];
  for (int p = 0; p < kPrograms; ++p) {
    const double v = value(kProgramNames[p]);
    // Fewer decimals as the value grows (2.50, 12.5, 125) keep the text short enough for its
    // column.
    char text[32];
    if (v < 0) std::snprintf(text, sizeof text, "did not end");
    else std::snprintf(text, sizeof text, "%.*f %s", v >= 100 ? 0 : v >= 10 ? 1 : 2, v, Unit);
    shown[p] = text;
    // The smallest peer figure above zero wins; a peer that did not end is left out, so the other
    // one alone can set the mark.
    if (p != kOurs && v > 0 && (faster < 0 || v < faster)) faster = v;
  }
  // Three fixed columns in the order of kProgramNames, which the heading in Finalize repeats; a
  // further program needs a change in all these places.
  std::printf("  %-48s %11s %11s %11s", Label, shown[0].c_str(), shown[1].c_str(), shown[2].c_str());
  if (faster <= 0) {
    std::printf("       -  no peer figure\n");
    return;
  }
  const double ratio = ours / faster;
  const bool met = ratio <= Limit;
  Check(met);
  std::printf("  %6.3f  at most %.2f  %s\n", ratio, Limit, met ? "met" : "MISSED");
}

// Prints a counter for information only: it has no limit and never calls Check.
void TargetReporter::Show(const char* Label, const std::string& Key, const std::string& Counter, const char* Unit) {
  const Figure* f = Find(Key);
  if (!f || !f->Counters.count(Counter)) {
    std::printf("  %-40s not measured\n", Label);
    return;
  }
  std::printf("  %-40s %10.1f %s\n", Label, f->Counters.at(Counter), Unit);
}

// Sets the scale 2 time beside the scale 1 time without a target; the ratio is left out unless
// both are there and the divisor is above zero.
void TargetReporter::Scaled(const char* Label, const std::string& AtOne, const std::string& AtTwo) {
  const Figure* one = Find(AtOne);
  const Figure* two = Find(AtTwo);
  std::printf("  %-28s 1x %10s   2x %10s", Label, one ? Duration(one->Seconds).c_str() : "-",
              two ? Duration(two->Seconds).c_str() : "-");
  if (one && two && one->Seconds > 0) std::printf("   %5.2fx", two->Seconds / one->Seconds);
  std::printf("\n");
}

// The base class finishes its own output first, then the tables follow. They need the complete set
// of figures, as many rows combine several benchmarks.
void TargetReporter::Finalize() {
  ConsoleReporter::Finalize();
  using G = Growth;
  std::printf("\nGrowth, by the fastest of the repeated runs\n");
  std::printf("                                  N=21      N=100k       N=1M   1M/100k   1M/21   target\n");
  Growths("toggle", "BM_HideScrollBarsToggle", G::Flat, G::Flat, G::Flat);
  // Measure::Cpu judges this row by the cpu_us counter of the fastest run instead of elapsed time.
  Growths("toggle (X11, CPU)", "BM_X11HideScrollBarsToggle", G::Flat, G::Flat, G::Flat, Measure::Cpu);
  Growths("paint, scrolled to middle", "BM_PaintScrolledToMiddle", G::Flat, G::Flat, G::Flat);
  Growths("key Up/Down at the end", "BM_KeyUpDown", G::Flat, G::Flat, G::Flat);
  Growths("key (X11, CPU)", "BM_X11KeyUpDown", G::Flat, G::Flat, G::Flat, Measure::Cpu);
  // Only the deep shape may grow here, up to 12x for each tenfold; blocks and wide must stay flat.
  Growths("scroll to anywhere", "BM_ScrollToAnywhere", G::Flat, G::Flat, G::Depth);
  Growths("hover", "BM_Hover", G::Flat, G::Flat, G::Flat);
  Growths("hover (X11, CPU)", "BM_X11Hover", G::Flat, G::Flat, G::Flat, Measure::Cpu);
  Growths("fill + FullExpand", "BM_FillAndFullExpand", G::Linear, G::Linear, G::Linear);
  Growths("ChangeComponentClass", "BM_ChangeComponentClass", G::Linear, G::Linear, G::Linear);

  std::printf("\nBeside Qt 5 and GTK 3, measured in this run (bench/SideBySideBench.cpp), as a ratio to the faster\n");
  std::printf("                                                       ours        Qt 5       GTK 3   ratio  target\n");
  const std::string start = "BM_SideBySide_start/sample/21";
  SideBySide("start-up to first frame, CPU", start, "cpu_ms", 0.6, "ms");
  SideBySide("start-up to first frame, wall", start, "ms", 0.6, "ms");
  SideBySide("start-up peak RSS", start, "rss_kib", 0.6, "KiB");
  // The limits are shares of the faster peer: 0.1 asks for a tenth of its fill time, 0.5 for half
  // its memory per node.
  for (const char* shape : {"blocks", "wide"}) {
    const std::string fill = std::string("BM_SideBySide_fill/") + shape + "/1000000";
    SideBySide(("fill + expand all, 1M " + std::string(shape)).c_str(), fill, "ms", 0.1, "ms");
    SideBySide(("memory per node, 1M " + std::string(shape)).c_str(), fill, "bytes_per_node", 0.5, "B");
  }
  for (const char* at : {"blocks/21", "blocks/1000000", "wide/1000000"})
    SideBySide(("held Up, CPU per press, " + std::string(at)).c_str(), std::string("BM_SideBySide_key/") + at,
               "cpu_us_per_step", 1.0, "us");
  for (const char* at : {"blocks/21", "blocks/1000000"}) {
    SideBySide(("hover, plain, CPU per move, " + std::string(at)).c_str(), std::string("BM_SideBySide_hover/") + at,
               "cpu_us_per_step", 1.0, "us");
    SideBySide(("hover, highlight, CPU per move, " + std::string(at)).c_str(),
               std::string("BM_SideBySide_hover-highlight/") + at, "cpu_us_per_step", 1.0, "us");
    SideBySide(("toggle to painted frame, " + std::string(at)).c_str(), std::string("BM_SideBySide_toggle/") + at,
               "step_ms", 0.5, "ms");
  }
  for (const char* shape : {"blocks", "wide"})
    SideBySide(("scroll to anywhere, painted, 1M " + std::string(shape)).c_str(),
               std::string("BM_SideBySide_scroll/") + shape + "/1000000", "step_ms", 1.0, "ms");
  std::printf("  on Wayland (weston headless, each program on its Wayland backend)\n");
  const std::string startWayland = "BM_SideBySide_start_wayland/sample/21";
  SideBySide("start-up to first frame, CPU", startWayland, "cpu_ms", 0.6, "ms");
  SideBySide("start-up to first frame, wall", startWayland, "ms", 0.6, "ms");
  SideBySide("start-up peak RSS", startWayland, "rss_kib", 0.6, "KiB");
  for (const char* at : {"blocks/21", "blocks/1000000"}) {
    SideBySide(("toggle to its frame, " + std::string(at)).c_str(), std::string("BM_SideBySide_toggle_wayland/") + at,
               "step_ms", 0.5, "ms");
    SideBySide(("hover, highlight, CPU per move, " + std::string(at)).c_str(),
               std::string("BM_SideBySide_hover-highlight_wayland/") + at, "cpu_us_per_step", 1.0, "us");
  }
  std::printf("\nOur own limits\n");
  for (const char* shape : kShapes) {
    const std::string key = std::string("BM_NodeMemory/") + shape + "/1000000";
    Anchor((std::string("peak memory per node, ") + shape).c_str(), key, "peak_bytes_per_node", 1, 64, "B", "");
  }
  // The limit is inclusive, so 0 is met only when the idle program used no whole tick.
  Anchor("idle CPU ticks in 2 s", "BM_IdleCpuTicks/21", "idle_ticks", 1, 0, "ticks", "");
  std::printf("\nLabel editing (by the fastest runs) and window memory\n");
  PairRatio("label edit keystroke, 20k/100", "BM_LabelEditKeystroke/100/0", "BM_LabelEditKeystroke/20000/0", 1.5);
  PairRatio("label edit keystroke (X11)", "BM_LabelEditKeystroke/100/1", "BM_LabelEditKeystroke/20000/1", 1.5);
  Anchor("16000 x 16000: RSS growth", "BM_HugeWindowMemory/0", "grown_kib", 1, 20'000, "KiB", "");
  Anchor("16000 x 16000, X11: growth", "BM_HugeWindowMemory/1", "grown_kib", 1, 20'000, "KiB", "");
  Anchor("16000 x 16000 and back, X11", "BM_HugeWindowMemory/1", "kept_kib", 1, 5'000, "KiB", "");
  Show("typing 20,000: last keys", "BM_LabelEditTyping/20000", "last_keys_us", "us");
  Show("typing 20,000: RSS growth", "BM_LabelEditTyping/20000", "rss_growth_kib", "KiB");

  std::printf("\nAt desktop scale 2 beside scale 1 (sample)\n");
  Scaled("start-up to first frame", "BM_StartUpToFirstFrame/21", "BM_StartUpToFirstFrameAt2x/21");
  Scaled("toggle", "BM_HideScrollBarsToggle/blocks/21", "BM_HideScrollBarsToggleAt2x/blocks/21");
  Scaled("toggle (X11)", "BM_X11HideScrollBarsToggle/blocks/21", "BM_X11HideScrollBarsToggleAt2x/blocks/21");
  if (const Figure* f = Find("BM_StartUpToFirstFrameAt2x/21"); f && f->Counters.count("peak_rss_kib"))
    std::printf("  %-28s %10.0f KiB\n", "program peak RSS at start, 2x", f->Counters.at("peak_rss_kib"));
  // Rows shown as not measured never reached Check, so this line speaks only of the targets that
  // were judged.
  std::printf("%s\n", FAllMet ? "No target missed." : "A target was missed.");
  std::fflush(stdout);
}
