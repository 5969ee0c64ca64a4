#include "platform/process/spawn.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace platform {

namespace {

// The child starts with no signal blocked and the default action for every
// signal a caller may have changed, whatever thread of the caller spawns it.
bool CleanSignals(posix_spawnattr_t& attributes) {
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  return posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
         posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
         posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
}

// Only standard input, output and error go to the child: a socket of the
// caller it inherited (a listening port of the partner link) would stay
// taken for as long as the child lives, after the caller has ended.
bool KeepOnlyStandardStreams(posix_spawn_file_actions_t& actions) {
  return posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
}

}  // namespace

pid_t SpawnProgram(const std::string& path) {
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  if (posix_spawnattr_init(&attributes) != 0) return -1;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    posix_spawnattr_destroy(&attributes);
    return -1;
  }
  pid_t process = -1;
  std::string program = path;
  char* const arguments[] = {program.data(), nullptr};
  const bool started =
      CleanSignals(attributes) && KeepOnlyStandardStreams(actions) &&
      posix_spawn(&process, path.c_str(), &actions, &attributes, arguments, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  return started ? process : -1;
}

bool ProgramEnded(pid_t process) {
  if (process <= 0) return true;
  int status = 0;
  const pid_t result = waitpid(process, &status, WNOHANG);
  return result == process || (result < 0 && errno == ECHILD);
}

}  // namespace platform
