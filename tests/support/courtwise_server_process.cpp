/*
 * Starts the server program as a child with posix_spawn, sending its standard output into a pipe.
 * It reads the first line the child prints and keeps the address after "listening on " as the sign
 * that the server started. The destructor stops the child with SIGTERM and reaps it.
 */
#include "tests/support/courtwise_server_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <vector>

extern char** environ;

namespace testing_support {

namespace {

constexpr int kStartTimeoutMs = 10'000;
constexpr std::string_view kListening = "listening on ";

// Reads the child's output up to its first line feed, or until it goes quiet
// for the whole time-out.
std::string FirstLine(int descriptor) {
  std::string line;
  char c = 0;
  while (line.find('\n') == std::string::npos) {
    pollfd ready{descriptor, POLLIN, 0};
    // A poll time-out or error, or a read that yields no byte, returns empty. The time-out
    // restarts for each byte, so a child that prints slowly can take longer than kStartTimeoutMs
    // in all.
    if (::poll(&ready, 1, kStartTimeoutMs) <= 0) return {};
    if (::read(descriptor, &c, 1) != 1) return {};
    line += c;
  }
  // Drops the line feed, which is always the last character, because the loop ends as soon as one
  // is appended.
  line.pop_back();
  return line;
}

}  // namespace

CourtwiseServerProcess::CourtwiseServerProcess(const std::string& program,
                                               const std::filesystem::path& databasePath) {
  std::array<int, 2> output{-1, -1};
  if (::pipe(output.data()) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, output[0]);
  const std::string database = databasePath.string();
  std::vector<std::string> args{program,        "--listen", "127.0.0.1:0", "--db", database,
                                "--rate-limit", "0"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const int spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(output[1]);
  if (spawned != 0) {
    pid_ = -1;
    ::close(output[0]);
    return;
  }
  const std::string line = FirstLine(output[0]);
  ::close(output[0]);
  if (line.starts_with(kListening)) address_ = line.substr(kListening.size());
}

CourtwiseServerProcess::~CourtwiseServerProcess() {
  // Covers a failed pipe or spawn, where pid_ stays or is reset to -1.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

}  // namespace testing_support
