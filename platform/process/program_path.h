#pragma once

#include <string>

namespace platform {

// Full path of the running program's executable; empty when unavailable.
std::string RunningProgramPath();

}  // namespace platform
