#include "tests/speech/voxrelay_session.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/process/spawn.h"

namespace testing_support {

namespace wire = platform::speech;
namespace fs = std::filesystem;

namespace {

constexpr int kPollMs = 2;

}  // namespace

fs::path BuiltVoxrelay() {
  const char* gameDir = std::getenv("COURTWISE_GAME_DIR");
  return fs::path(gameDir ? gameDir : "build/game") / "Voxrelay";
}

VoxrelaySession::VoxrelaySession() {
  static int sessions = 0;
  root_ = fs::temp_directory_path() /
          ("courtwise-voxrelay-" + std::to_string(getpid()) + "-" + std::to_string(++sessions));
  fs::remove_all(root_);
  gameFolder_ = root_ / "game";
  runtimeFolder_ = root_ / "run";
  recordFile_ = root_ / "voice.txt";
  fs::create_directories(gameFolder_);
  fs::create_directories(runtimeFolder_);
  fs::permissions(runtimeFolder_, fs::perms::owner_all, fs::perm_options::replace);
  fs::copy_file(BuiltVoxrelay(), gameFolder_ / "Voxrelay");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  hadRuntime_ = runtime != nullptr;
  savedRuntime_ = runtime ? runtime : "";
  setenv("XDG_RUNTIME_DIR", runtimeFolder_.c_str(), 1);
}

VoxrelaySession::~VoxrelaySession() {
  if (server_ > 0) {
    kill(server_, SIGKILL);
    waitpid(server_, nullptr, 0);
  }
  game_.Close();
  if (hadRuntime_)
    setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

std::string VoxrelaySession::LinkFolder() const {
  return wire::LinkFolder(GameFolderPath());
}

bool VoxrelaySession::OpenGame() {
  const std::string folder = LinkFolder();
  return !folder.empty() && game_.Open(folder, wire::kGameSocketName, wire::kServerSocketName);
}

bool VoxrelaySession::StartServer(const std::string& record) {
  setenv("COURTWISE_VOXRELAY_RECORD", record.empty() ? recordFile_.c_str() : record.c_str(), 1);
  server_ = platform::SpawnProgram((gameFolder_ / "Voxrelay").string());
  unsetenv("COURTWISE_VOXRELAY_RECORD");
  return server_ > 0;
}

std::optional<wire::Message> VoxrelaySession::NextMessage(int timeoutMs) {
  if (auto message = game_.Receive()) return message;
  if (!game_.WaitReadable(timeoutMs)) return std::nullopt;
  return game_.Receive();
}

std::vector<std::string> VoxrelaySession::Record() const {
  std::vector<std::string> lines;
  std::ifstream in(recordFile_);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> VoxrelaySession::WaitForRecord(size_t lines, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  auto record = Record();
  while (record.size() < lines && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    record = Record();
  }
  return record;
}

std::optional<int> VoxrelaySession::WaitServerExit(int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    if (server_ > 0 && waitpid(server_, &status, WNOHANG) == server_) {
      server_ = -1;
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
}

void VoxrelaySession::KillServer(int signal) {
  if (server_ > 0) kill(server_, signal);
}

}  // namespace testing_support
