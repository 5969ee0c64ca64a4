/*
 * Finds the running executable through the /proc/self/exe link and cuts a path back to its folder
 * with the trailing slash kept, so "/opt/game/run" gives "/opt/game/".
 */
#include "platform/process/program_path.h"

#include <filesystem>
#include <system_error>

namespace platform {

std::string RunningProgramPath() {
  std::error_code error;
  const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.string();
}

std::string FolderOfProgram(const std::string& programPath) {
  const size_t slash = programPath.rfind('/');
  return slash == std::string::npos ? std::string() : programPath.substr(0, slash + 1);
}

std::string RunningProgramFolder() {
  return FolderOfProgram(RunningProgramPath());
}

}  // namespace platform
