/*
 * Starts a private Xvfb on the first display number from 200 to 299 that is free and comes up. The
 * constructor waits for the server's socket before it publishes the display name, and moves to the
 * next number if the server exits or stays silent. The destructor stops and reaps the process.
 */
#include "bench/XvfbServer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

bool Exists(const std::string& Path) {
  struct stat st {};
  return stat(Path.c_str(), &st) == 0;
}

// Returns the child's process id, or -1 when it could not be started.
pid_t Spawn(const std::string& Display) {
  // -noreset: a server that starts over whenever its last client leaves turns away whoever
  // connects meanwhile, and every start-up run is the last client to leave.
  std::vector<std::string> args = {"Xvfb", Display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"};
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

}  // namespace

XvfbServer::XvfbServer() {
  using namespace std::chrono_literals;
  for (int number = 200; number < 300; ++number) {
    const std::string n = std::to_string(number);
    // Either a lock file or a socket marks the number as taken.
    if (Exists("/tmp/.X" + n + "-lock") || Exists("/tmp/.X11-unix/X" + n)) continue;
    const pid_t pid = Spawn(":" + n);
    if (pid < 0) throw std::runtime_error("cannot start Xvfb: is the xvfb package installed?");
    bool exited = false;
    for (int tries = 0; tries < 100 && !exited; ++tries) {
      // This call also reaps the exited child, so the kill below is skipped for it.
      exited = waitpid(pid, nullptr, WNOHANG) == pid;  // lost the race for this number
      if (!exited && Exists("/tmp/.X11-unix/X" + n)) {
        std::this_thread::sleep_for(100ms);
        FPid = pid;
        FDisplay = ":" + n;
        return;
      }
      std::this_thread::sleep_for(50ms);
    }
    // Still running after about five seconds (100 tries of 50 ms) without a socket: it is stopped
    // before another number is tried, so no stray server remains.
    if (!exited) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
  throw std::runtime_error("no Xvfb came up on displays :200 to :299");
}

XvfbServer::~XvfbServer() {
  if (FPid > 0) {
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
  }
}
