/*
 * Reads the first line of /proc/self/comm, with a fixed name if that fails or is empty.
 */
#include "base/ProgramName.h"

#include <fstream>

namespace platform {

std::string ProgramName() {
  std::ifstream comm("/proc/self/comm");
  std::string name;
  if (comm && std::getline(comm, name) && !name.empty()) return name;
  return "sxdemo";
}

}  // namespace platform
