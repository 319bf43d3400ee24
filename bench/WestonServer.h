#pragma once
// A private weston for the benchmarks: the headless backend with the pixman renderer,
// as the Wayland end-to-end tests run it, in a runtime folder of its own that the
// destructor removes after killing the compositor.

#include <sys/types.h>

#include <string>

class WestonServer {
 public:
  // Throws std::runtime_error when no compositor came up.
  WestonServer();
  ~WestonServer();
  WestonServer(const WestonServer&) = delete;
  WestonServer& operator=(const WestonServer&) = delete;

  const std::string& RuntimeDir() const { return FRuntimeDir; }
  const std::string& Socket() const { return FSocket; }

 private:
  pid_t FPid = -1;
  std::string FRuntimeDir;
  std::string FSocket = "sxbench";
};
