// Voxrelay, the game's speech server: a program of its own with no window,
// started by the game from the game folder. It speaks, with the desktop's
// speech service, the texts the game sends it, and ends when the game asks
// it to or has gone.

#include <signal.h>
#include <sys/signalfd.h>

#include "platform/process/program_path.h"
#include "voxrelay/relay.h"

namespace {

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
  // This program lives in the game folder.
  const std::string folder = platform::RunningProgramFolder();
  if (folder.empty()) return 1;
  return voxrelay::RunServer(folder, EndRequests());
}
