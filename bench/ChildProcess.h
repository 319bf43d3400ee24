#pragma once
// A program started by the benchmarks with posix_spawn and a changed environment;
// Wait collects its exit status and resource use.  The destructor kills it if it is
// still running.

#include <sys/resource.h>
#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

class ChildProcess {
 public:
  // Environment entries in Env replace (or, with an empty value, remove) the inherited
  // ones.  With CaptureOutput the child's standard output is read by ReadOutput.
  ChildProcess(const std::vector<std::string>& Argv, const std::map<std::string, std::string>& Env,
               bool CaptureOutput = false);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t Pid() const { return FPid; }
  bool Running();
  // Everything the child writes to its standard output, until it closes it.
  std::string ReadOutput();
  // The same, unless the child keeps it open longer than Seconds: then it is killed and
  // there is no output.
  std::optional<std::string> ReadOutput(double Seconds);
  // The wait status; Usage() holds its rusage afterwards.
  int Wait();
  void Terminate();
  const rusage& Usage() const { return FUsage; }
  // utime + stime in clock ticks, from /proc/PID/stat; -1 when unreadable.
  long CpuTicks() const;

 private:
  pid_t FPid = -1;
  int FOutput = -1;
  bool FReaped = false;
  int FStatus = 0;
  rusage FUsage{};
};
