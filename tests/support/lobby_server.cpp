/*
 * Starts the program named by COURTWISE_SERVER_PROGRAM on a loopback port the system chooses, with
 * rate limiting off and a database in a temporary folder of its own. It takes the base address
 * from the first line the program prints. The destructor stops the child with SIGTERM, reaps it
 * and deletes the folder.
 */
#include "tests/support/lobby_server.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string_view>
#include <vector>

extern char** environ;

namespace testing_support {

namespace {

constexpr int kStartLimitMs = 5000;
constexpr std::string_view kListening = "listening on ";

// The first line the server prints, or empty after the limit.
std::string FirstLine(int fd) {
  std::string line;
  char c = 0;
  while (line.find('\n') == std::string::npos) {
    pollfd ready{fd, POLLIN, 0};
    // A poll time-out or a failed read returns empty, which leaves base_ empty.
    if (::poll(&ready, 1, kStartLimitMs) <= 0 || ::read(fd, &c, 1) != 1) return {};
    line += c;
  }
  return line.substr(0, line.size() - 1);
}

}  // namespace

// The folder name joins the process id with this object's address, so servers alive at once in one
// process, or in parallel test processes, get different folders.
LobbyServer::LobbyServer()
    : folder_(std::filesystem::temp_directory_path() /
              ("courtwise-lobby-server-" + std::to_string(::getpid()) + "-" +
               std::to_string(reinterpret_cast<uintptr_t>(this)))) {
  std::filesystem::create_directories(folder_);
  int out[2];
  // A failed pipe returns with pid_ still -1 and base_ empty; the destructor then only removes the
  // folder.
  if (::pipe(out) != 0) return;
  const std::string program = COURTWISE_SERVER_PROGRAM;
  const std::string db = (folder_ / "lobby.db").string();
  std::vector<std::string> args = {program,        "--listen", "127.0.0.1:0", "--db", db,
                                   "--rate-limit", "0"};
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  if (::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
    pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  // Nothing is read after a failed spawn, where pid_ is -1.
  const std::string line = pid_ > 0 ? FirstLine(out[0]) : std::string();
  ::close(out[0]);
  if (line.starts_with(kListening)) base_ = "http://" + line.substr(kListening.size());
}

LobbyServer::~LobbyServer() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  std::filesystem::remove_all(folder_);
}

}  // namespace testing_support
