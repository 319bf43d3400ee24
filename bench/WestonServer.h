#pragma once
// A private weston for the benchmarks: the headless backend with the pixman renderer,
// as the Wayland end-to-end tests run it, in a runtime folder of its own that the
// destructor removes after killing the compositor.  With a seat, it loads the tests'
// compositor module (tests/wayland/), which takes pointer moves and answers where the
// windows are through a FIFO.

#include <sys/types.h>

#include <string>

#include "platform/WinTypes.h"

class WestonServer {
 public:
  // Throws std::runtime_error when no compositor came up, or a seat is asked for and the
  // module was not built.
  explicit WestonServer(bool WithSeat = false);
  ~WestonServer();
  WestonServer(const WestonServer&) = delete;
  WestonServer& operator=(const WestonServer&) = delete;

  const std::string& RuntimeDir() const { return FRuntimeDir; }
  const std::string& Socket() const { return FSocket; }
  // With a seat: the module's FIFO, for a program that gives the seat its input itself.
  const std::string& Fifo() const { return FFifo; }
  // With a seat: the pointer to (X, Y) of the desktop (logical pixels).
  void MovePointer(int X, int Y);
  // With a seat: the desktop position of the mapped window whose size (frame included)
  // is Width x Height; false when none shows within a second.
  bool FindWindow(int Width, int Height, POINT& At);

 private:
  pid_t FPid = -1;
  std::string FRuntimeDir;
  std::string FSocket = "sxbench";
  std::string FFifo;
  int FInput = -1;  // the module's FIFO
  int FAnswers = 0;
};
