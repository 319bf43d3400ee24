/*
 * Starts a program with posix_spawn, its standard output on a pipe if wanted, and collects it with
 * wait4. FReaped records that the exit status has been taken: from then on the kernel may give the
 * pid to another process, so Running, Wait and Terminate leave it alone. A caller that captures
 * much output should read it before calling Wait, because a child blocked on a full pipe doesn't
 * exit.
 */
#include "bench/ChildProcess.h"

#include <signal.h>
#include <spawn.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

ChildProcess::ChildProcess(const std::vector<std::string>& Argv, const std::map<std::string, std::string>& Env,
                           bool CaptureOutput) {
  std::vector<std::string> env;
  // An inherited entry is dropped when Env has its name, even with an empty value; the loop below
  // then adds only non-empty ones, so an empty value removes the variable.
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq && Env.count(std::string(*e, static_cast<std::size_t>(eq - *e)))) continue;
    env.emplace_back(*e);
  }
  for (const auto& [name, value] : Env)
    if (!value.empty()) env.push_back(name + "=" += value);

  std::vector<std::string> args = Argv;
  // These pointers lead into the strings of args and env, so neither vector may change until
  // posix_spawn has returned.
  std::vector<char*> argv, envp;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  int pipeFds[2] = {-1, -1};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (CaptureOutput) {
    if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
  }
  const int error = posix_spawn(&FPid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (CaptureOutput) {
    // While the parent held this write end open, read would never see the end of the output, even
    // after the child exits.
    close(pipeFds[1]);
    FOutput = pipeFds[0];
  }
  if (error != 0) {
    if (FOutput >= 0) close(FOutput);
    throw std::runtime_error("cannot start " + Argv[0] + ": " + std::strerror(error));
  }
}

ChildProcess::~ChildProcess() {
  Terminate();
  if (FOutput >= 0) close(FOutput);
}

bool ChildProcess::Running() {
  if (FReaped) return false;
  if (wait4(FPid, &FStatus, WNOHANG, &FUsage) == FPid) FReaped = true;
  return !FReaped;
}

std::string ChildProcess::ReadOutput() {
  std::string out;
  char buffer[4096];
  ssize_t n = 0;
  while (FOutput >= 0 && (n = read(FOutput, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  return out;
}

std::optional<std::string> ChildProcess::ReadOutput(double Seconds) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::duration<double>(Seconds);
  std::string out;
  char buffer[4096];
  while (FOutput >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd p{FOutput, POLLIN, 0};
    if (left <= 0 || poll(&p, 1, static_cast<int>(left)) == 0) {
      kill(FPid, SIGKILL);
      Wait();
      return std::nullopt;
    }
    const ssize_t n = read(FOutput, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

int ChildProcess::Wait() {
  if (!FReaped && wait4(FPid, &FStatus, 0, &FUsage) == FPid) FReaped = true;
  return FStatus;
}

void ChildProcess::Terminate() {
  if (FReaped || FPid <= 0) return;
  kill(FPid, SIGTERM);
  Wait();
}

long ChildProcess::CpuTicks() const {
  std::ifstream file("/proc/" + std::to_string(FPid) + "/stat");
  std::string line;
  if (!std::getline(file, line)) return -1;
  // The program name stands in parentheses and may hold spaces or a ')' itself, so fields are
  // counted from the last one: in "7 (a b) S 1" reading starts at S, field 3.
  const auto close = line.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream rest(line.substr(close + 2));
  // Fields 3 to 13 (state ... cmajflt), then utime and stime.
  std::string skip;
  for (int i = 3; i <= 13; ++i) rest >> skip;
  long utime = -1, stime = -1;
  rest >> utime >> stime;
  return rest ? utime + stime : -1;
}
