#pragma once

#include <string>

namespace platform {

// Full path of the running program's executable; empty when unavailable.
std::string RunningProgramPath();
// The folder of a program's path, ending in '/'; empty when the path names no
// folder.
std::string FolderOfProgram(const std::string& programPath);
// The folder of the running executable; empty when unavailable.
std::string RunningProgramFolder();

}  // namespace platform
