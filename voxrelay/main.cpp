// Voxrelay, the game's speech server: a program of its own with no window,
// started by the game from the game folder. It speaks, with the desktop's
// speech service, the texts the game sends it, and ends when the game asks
// it to or has gone.

#include <signal.h>
#include <sys/signalfd.h>

#include <filesystem>
#include <system_error>

#include "voxrelay/relay.h"

namespace {

// The folder of this program, ending in '/': the game folder.
std::string OwnFolder() {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : path.parent_path().string() + "/";
}

// Becomes readable when the process is asked to end, so that it closes as
// it does on the game's quit request: voice released, gone sent.
int EndRequests() {
  sigset_t endings;
  sigemptyset(&endings);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&endings, signal);
  sigprocmask(SIG_BLOCK, &endings, nullptr);
  return signalfd(-1, &endings, SFD_CLOEXEC | SFD_NONBLOCK);
}

}  // namespace

int main() {
  const std::string folder = OwnFolder();
  if (folder.empty()) return 1;
  return voxrelay::RunServer(folder, EndRequests());
}
