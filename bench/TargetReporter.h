#pragma once
// The console output of Google Benchmark, followed by each figure's growth set against
// its target, our figures beside Qt 5's and GTK 3's from the same run as a ratio to the
// faster of the two, and our own limits.  Growth targets:
//   flat    the time at 1M within 1.5x of the time at 21 (per shape);
//   linear  the time at 1M within 12x of the time at 100k;
//   depth   linear in the depth of the row scrolled to (scroll to anywhere, deep chain).
// Every growth row prints 1M/100k and 1M/21.  AllMet is false when a measured figure
// missed its target.
// Growths are judged by the fastest of a figure's repeated runs (the X11 ones by the least
// CPU time of our process, see Measure), where the figure has
// one (WithFastest): on a shared machine the runs of one figure spread by 30-45 % on the
// real X11 presenter, which a ratio of medians cannot tell from growth, while a cost that
// grows with the tree raises the fastest run as much as the others.  The side-by-side
// figures are medians of runs taken in turn with the peers'.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class TargetReporter : public benchmark::ConsoleReporter {
 public:
  // Coloured on a terminal only: the output sent to a file stays plain text.
  TargetReporter();
  void ReportRuns(const std::vector<Run>& Runs) override;
  void Finalize() override;
  bool AllMet() const { return FAllMet; }
  // Adds the fastest of the repeated runs ("min") to a figure's aggregates.
  static benchmark::internal::Benchmark* WithFastest(benchmark::internal::Benchmark* Figure);

 private:
  struct Figure {
    double Seconds = 0;  // per iteration; the median of repeated runs
    double Fastest = 0;  // per iteration; the fastest of them, when reported
    double Judged() const { return Fastest > 0 ? Fastest : Seconds; }
    std::map<std::string, double> Counters;
    double FastestCpu = 0;  // the least CPU per iteration ("cpu_us") of the repeated runs
  };
  enum class Growth { Flat, Linear, Depth };
  // What a growth is judged by: the wall time of a step, or the process's CPU time for it
  // (the X11 figures: their wall time holds the X server's wake-ups, 38 or 70 us a step
  // depending on how idle the machine's cores are, whatever the tree).
  enum class Measure { Wall, Cpu };
  const Figure* Find(const std::string& Key) const;
  // Name/shape/N, falling back to the sample under "blocks" for N = 21.
  const Figure* Find(const std::string& Name, const std::string& Shape, int Nodes) const;
  void GrowthRow(const char* Label, const std::string& Name, const std::string& Shape, Growth Target, Measure By);
  void Growths(const char* Label, const std::string& Name, Growth Blocks, Growth Wide, Growth Deep,
               Measure By = Measure::Wall);
  // Our figure (seconds per iteration, or a counter scaled by Scale) against a limit.
  void Anchor(const char* Label, const std::string& Key, const std::string& Counter, double Scale, double Limit,
              const char* Unit, const char* Source);
  void Check(bool Met) { FAllMet = FAllMet && Met; }
  // Two figures by their full names: the larger case within Limit times the smaller.
  void PairRatio(const char* Label, const std::string& SmallKey, const std::string& LargeKey, double Limit);
  // Our counter of a side-by-side figure (sx_Counter) beside the peers' (qt_Counter,
  // gtk_Counter), judged as a ratio to the faster peer's.
  void SideBySide(const char* Label, const std::string& Key, const std::string& Counter, double Limit,
                  const char* Unit);
  // A counter, printed without a target.
  void Show(const char* Label, const std::string& Key, const std::string& Counter, const char* Unit);
  // A figure of the sample at desktop scale 1 beside the same at scale 2.
  void Scaled(const char* Label, const std::string& AtOne, const std::string& AtTwo);

  std::map<std::string, Figure> FFigures;  // "BM_Name/shape/N"
  bool FAllMet = true;
};
