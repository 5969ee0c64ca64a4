#pragma once

#include <sys/types.h>
#include <string>

namespace platform {

// Starts the program at `path` as a process of its own, with no arguments,
// the caller's environment and no shell in between, and returns at once:
// its process id, or -1 when it could not be started (a missing program
// included).
pid_t SpawnProgram(const std::string& path);

// Collects the exit of a program SpawnProgram started, without waiting: true
// once it has ended (and has been collected), false while it still runs.
bool ProgramEnded(pid_t process);

}  // namespace platform
