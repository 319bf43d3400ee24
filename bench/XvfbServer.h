#pragma once
// A private Xvfb for the benchmarks: the first free display number from 200 on, killed
// again by the destructor.

#include <sys/types.h>

#include <string>

class XvfbServer {
 public:
  // Throws std::runtime_error when no server came up.
  XvfbServer();
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  const std::string& Display() const { return FDisplay; }

 private:
  pid_t FPid = -1;
  std::string FDisplay;
};
