/*
 * Looks up one numeric field of /proc/self/status by its full name, ignoring the unit behind it.
 */
#include "bench/ProcessStatus.h"

#include <fstream>
#include <string>

long StatusKib(const char* Field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(Field) + ":";
  while (std::getline(status, line))
    if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size()));
  return -1;
}
