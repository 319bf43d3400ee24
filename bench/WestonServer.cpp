/*
 * Runs a weston child process in a temporary folder that holds its configuration, socket, optional
 * FIFO and answer files. The constructor returns only once the socket exists; otherwise it throws.
 * With a seat, MovePointer and FindWindow send one-line commands down the same FIFO; moves get no
 * reply, while a window query is answered through a file that is polled for. The destructor ends
 * the process before it removes the folder.
 */
#include "bench/WestonServer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

WestonServer::WestonServer(bool WithSeat) {
  using namespace std::chrono_literals;
  char pattern[] = "/tmp/sxbench-weston-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("cannot make a runtime folder for weston");
  FRuntimeDir = pattern;
  chmod(pattern, 0700);
  const std::string config = FRuntimeDir + "/weston.ini";
  // As the end-to-end tests have it: no panel, no input method, no animations.
  std::ofstream(config) << "[core]\nidle-time=0\n[shell]\npanel-position=none\nlocking=false\nanimation=none\n"
                           "startup-animation=none\n[input-method]\npath=\n";

  std::vector<std::string> args = {
      "weston",        "--backend=headless-backend.so", "--use-pixman",      "--width=1280",
      "--height=1024", "--socket=" + FSocket,           "--config=" + config};
  const std::string fifo = FRuntimeDir + "/input";
  if (WithSeat) {
#ifdef SX_WESTON_TEST_MODULE
    args.push_back(std::string("--modules=") + SX_WESTON_TEST_MODULE);
    // The FIFO must exist before weston is started, since the child is told its path through
    // SX_WESTON_FIFO.
    mkfifo(fifo.c_str(), 0600);
    FFifo = fifo;
    // Read and write: opening does not wait for the compositor, and it never reads an end.
    FInput = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
#else
    // A constructor that throws gets no destructor call, so the folder is removed here, as on the
    // later failure paths.
    std::filesystem::remove_all(FRuntimeDir);
    throw std::runtime_error("the compositor's test module is built only with the tests (SX_BUILD_TESTS)");
#endif
  }
  // The pointers refer to the strings in args, so args must be complete by now and stay unchanged
  // until the spawn call. The null entry ends the list.
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    // Finding the prefix at position 0 means the entry starts with it. Dropping the inherited
    // XDG_RUNTIME_DIR leaves the one added below as the only entry of that name.
    if (entry.rfind("XDG_RUNTIME_DIR=", 0) != 0 && entry.rfind("WAYLAND_DISPLAY=", 0) != 0) env.push_back(entry);
  }
  env.push_back("XDG_RUNTIME_DIR=" + FRuntimeDir);
  env.push_back("SX_WESTON_FIFO=" + fifo);
  std::vector<char*> envp;
  envp.reserve(env.size() + 1);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int error = posix_spawnp(&FPid, "weston", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    std::filesystem::remove_all(FRuntimeDir);
    throw std::runtime_error("cannot start weston: is the weston package installed?");
  }
  const std::string socket = FRuntimeDir + "/" + FSocket;
  // 100 tries, 50 ms apart, give weston about five seconds to create its socket.
  for (int tries = 0; tries < 100; ++tries) {
    struct stat st {};
    if (stat(socket.c_str(), &st) == 0) {
      // The shell's own client (background) starts with the socket; let it settle.
      std::this_thread::sleep_for(300ms);
      return;
    }
    if (waitpid(FPid, nullptr, WNOHANG) == FPid) break;
    std::this_thread::sleep_for(50ms);
  }
  kill(FPid, SIGTERM);
  waitpid(FPid, nullptr, 0);
  FPid = -1;
  std::filesystem::remove_all(FRuntimeDir);
  throw std::runtime_error("weston (headless, pixman) did not come up");
}

void WestonServer::MovePointer(int X, int Y) {
  const std::string line = "move " + std::to_string(X) + " " + std::to_string(Y) + "\n";
  if (FInput < 0 || write(FInput, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
    throw std::runtime_error("cannot give weston's test seat a pointer move");
}

bool WestonServer::FindWindow(int Width, int Height, POINT& At) {
  using namespace std::chrono_literals;
  if (FInput < 0) return false;
  // Each query names a new file (list.1, then list.2), so an earlier answer is never read as the
  // reply to this one.
  const std::string answer = FRuntimeDir + "/list." + std::to_string(++FAnswers);
  const std::string line = "list " + answer + "\n";
  if (write(FInput, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return false;
  for (int tries = 0; tries < 100; ++tries) {
    std::ifstream in(answer);
    if (in) {
      int x = 0, y = 0, w = 0, h = 0, bw = 0, bh = 0;
      std::string title;
      // A line holds six numbers and then a title. Reading the title with getline takes the rest
      // of the line, so spaces in it do not upset the next line's numbers. The first window of the
      // wanted size wins.
      while (in >> x >> y >> w >> h >> bw >> bh && std::getline(in, title))
        if (w == Width && h == Height) {
          At = POINT{x, y};
          return true;
        }
      return false;
    }
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

WestonServer::~WestonServer() {
  if (FInput >= 0) close(FInput);
  if (FPid > 0) {
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
  }
  std::error_code ignored;
  // The error_code overload reports a failed removal without throwing, which a destructor must not
  // do.
  std::filesystem::remove_all(FRuntimeDir, ignored);
}
