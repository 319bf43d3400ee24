#pragma once
// The console output of Google Benchmark, followed by the figures set against their
// targets: toggle and paint do not grow with N, fill / full expand and the class change
// grow linearly, the idle program uses no CPU; memory and start-up as plain figures.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class TargetReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& Runs) override;
  void Finalize() override;
  // False when a figure that was measured missed its target.
  bool AllMet() const { return FAllMet; }

 private:
  struct Figure {
    double Seconds = 0;   // per iteration; the best repetition
    std::map<std::string, double> Counters;
  };
  // Suffix: the further arguments of a benchmark of several ("/1").
  const Figure* Find(const std::string& Name, int Nodes, const std::string& Suffix = {}) const;
  void Ratio(const char* Label, const std::string& Name, int Small, int Large, double Limit,
             const std::string& Suffix = {});
  void Counter(const char* Label, const std::string& Name, int Nodes, const std::string& Key, double Limit);
  // A figure of the sample at desktop scale 1 beside the same at scale 2.
  void Scaled(const char* Label, const std::string& AtOne, const std::string& AtTwo);

  std::map<std::string, Figure> FFigures;   // "BM_Name/N"
  bool FAllMet = true;
};
