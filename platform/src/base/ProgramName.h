#pragma once
// The running program's name, for the one line it prints when the display fails.

#include <string>

namespace platform {

std::string ProgramName();

}  // namespace platform
