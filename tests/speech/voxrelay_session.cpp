/*
 * Test support for running the built Voxrelay against a game-side LinkSocket, and for running a
 * private speech-dispatcher. Each VoxrelaySession makes its own temporary root holding a game
 * folder with a copy of Voxrelay, an owner-only runtime folder set as XDG_RUNTIME_DIR, and a
 * record file. OpenGame must succeed before NextMessage can hear anything, and StartServer or
 * StartServerOnDispatcher launches the copy with or without COURTWISE_VOXRELAY_RECORD set. The
 * waiting helpers poll files or the child with short sleeps until a deadline.
 * PrivateSpeechDispatcher writes a configuration whose recorder module appends each spoken text to
 * spoken.txt, spawns speech-dispatcher with an environment of its own, waits for its socket and
 * exports SPEECHD_ADDRESS until it is destroyed.
 */
#include "tests/speech/voxrelay_session.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/process/spawn.h"

namespace testing_support {

namespace wire = platform::speech;
namespace fs = std::filesystem;

namespace {

constexpr int kPollMs = 2;

}  // namespace

fs::path BuiltVoxrelay() {
  const char* gameDir = std::getenv("COURTWISE_GAME_DIR");
  // COURTWISE_GAME_DIR overrides the build folder; the relative fallback depends on the working
  // directory.
  return fs::path(gameDir ? gameDir : "build/game") / "Voxrelay";
}

VoxrelaySession::VoxrelaySession() {
  // Counts the sessions within this process, so two sessions in one run get different roots.
  static int sessions = 0;
  root_ = fs::temp_directory_path() /
          ("courtwise-voxrelay-" + std::to_string(getpid()) + "-" + std::to_string(++sessions));
  // Clears any root left by an earlier process with the same pid and count.
  fs::remove_all(root_);
  gameFolder_ = root_ / "game";
  runtimeFolder_ = root_ / "run";
  recordFile_ = root_ / "voice.txt";
  fs::create_directories(gameFolder_);
  fs::create_directories(runtimeFolder_);
  // Replace makes the folder owner-only regardless of the umask.
  fs::permissions(runtimeFolder_, fs::perms::owner_all, fs::perm_options::replace);
  fs::copy_file(BuiltVoxrelay(), gameFolder_ / "Voxrelay");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  hadRuntime_ = runtime != nullptr;
  // Both the old value and whether it existed are kept, so the destructor can restore it or unset
  // it exactly.
  savedRuntime_ = runtime ? runtime : "";
  setenv("XDG_RUNTIME_DIR", runtimeFolder_.c_str(), 1);
}

VoxrelaySession::~VoxrelaySession() {
  if (server_ > 0) {
    // SIGKILL followed by a blocking waitpid leaves no child running or unreaped after the
    // session.
    kill(server_, SIGKILL);
    waitpid(server_, nullptr, 0);
  }
  game_.Close();
  if (hadRuntime_)
    setenv("XDG_RUNTIME_DIR", savedRuntime_.c_str(), 1);
  else
    unsetenv("XDG_RUNTIME_DIR");
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing inside a destructor.
  fs::remove_all(root_, ignored);
}

std::string VoxrelaySession::LinkFolder() const {
  return wire::LinkFolder(GameFolderPath());
}

bool VoxrelaySession::OpenGame() {
  const std::string folder = LinkFolder();
  // An empty link folder means LinkFolder refused it, so Open is not attempted.
  return !folder.empty() && game_.Open(folder, wire::kGameSocketName, wire::kServerSocketName);
}

bool VoxrelaySession::StartServer(const std::string& record) {
  // The variable is set only around SpawnProgram, so this child inherits it and later spawns do
  // not; an empty record means the session's own voice.txt.
  setenv("COURTWISE_VOXRELAY_RECORD", record.empty() ? recordFile_.c_str() : record.c_str(), 1);
  server_ = platform::SpawnProgram((gameFolder_ / "Voxrelay").string());
  unsetenv("COURTWISE_VOXRELAY_RECORD");
  return server_ > 0;
}

bool VoxrelaySession::StartServerOnDispatcher() {
  // Cleared so the child starts without the record variable.
  unsetenv("COURTWISE_VOXRELAY_RECORD");
  server_ = platform::SpawnProgram((gameFolder_ / "Voxrelay").string());
  return server_ > 0;
}

std::optional<wire::Message> VoxrelaySession::NextMessage(int timeoutMs) {
  // A message already waiting is returned at once; otherwise it waits up to timeoutMs and tries
  // once more, which can still yield nullopt.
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
  // Polls every kPollMs until enough lines are there or the deadline passes; the caller checks the
  // size it gets.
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
      // Reset so that the destructor neither kills nor waits for a pid that is already reaped.
      server_ = -1;
      // A death by signal is reported as 128 plus the signal number: SIGKILL, 9, gives 137.
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
}

void VoxrelaySession::KillServer(int signal) {
  if (server_ > 0) kill(server_, signal);
}

namespace {

constexpr const char* kDispatcher = "/usr/bin/speech-dispatcher";

constexpr const char* kModules = "/usr/lib/speech-dispatcher-modules/sd_";

void WriteDispatcherConfiguration(const fs::path& folder, const fs::path& spoken,
                                  const std::string& delay, const std::string& module) {
  fs::create_directories(folder / "conf" / "modules");
  fs::create_directories(folder / "home");
  fs::create_directories(folder / "log");
  // The null libao driver under the private HOME keeps the dispatcher from playing any sound.
  std::ofstream(folder / "home" / ".libao") << "default_driver=null\n";
  // The recorder module is always registered; any other module is added from the system's
  // configuration folder, and whichever is named becomes the default.
  std::ofstream(folder / "conf" / "speechd.conf")
      << "LogLevel 3\nLogDir \"" << (folder / "log").string() << "\"\n"
      << "AudioOutputMethod \"libao\"\n"
      << "AddModule \"recorder\" \"sd_generic\" \"recorder.conf\"\n"
      << (module == "recorder" ? ""
                               : "AddModule \"" + module + "\" \"sd_" + module +
                                     "\" \"/etc/speech-dispatcher/modules/" + module + ".conf\"\n")
      << "DefaultModule " << module << "\nDefaultLanguage \"en\"\n";
  // The module stops a text by killing the command's parent: a text stopped
  // while the command sleeps is never written.
  std::ofstream(folder / "conf" / "modules" / "recorder.conf")
      << "GenericExecuteSynth \"sleep " << delay
      << "; kill -0 $PPID && printf '%s\\\\n' \\'$DATA\\' >> " << spoken.string() << "\"\n"
      << "GenericLanguage \"en\" \"en\" \"utf-8\"\nAddVoice \"en\" \"MALE1\" \"en\"\n";
}

}  // namespace

bool PrivateSpeechDispatcher::Installed() {
  // Only the presence of the binary at its fixed path is checked.
  return fs::exists(kDispatcher);
}

bool PrivateSpeechDispatcher::HasModule(const std::string& name) {
  // kModules already ends in sd_, so the module name is appended directly.
  return fs::exists(kModules + name);
}

bool PrivateSpeechDispatcher::Start(const fs::path& folder, const std::string& delay) {
  spoken_ = folder / "spoken.txt";
  const fs::path socket = folder / "speechd.sock";
  // Written before spawning so the dispatcher reads it at startup; the module member chooses the
  // default module.
  WriteDispatcherConfiguration(folder, spoken_, delay, module);
  std::vector<std::string> arguments = {kDispatcher, "-s",
                                        "-C",        (folder / "conf").string(),
                                        "-c",        "unix_socket",
                                        "-S",        socket.string(),
                                        "-t",        "0",
                                        "-P",        (folder / "speechd.pid").string(),
                                        "-L",        (folder / "log").string()};
  // A minimal environment: the private home with its .libao, the folder as runtime directory, and
  // a fixed PATH for the module's shell commands.
  std::vector<std::string> environment = {"HOME=" + (folder / "home").string(),
                                          "XDG_RUNTIME_DIR=" + folder.string(),
                                          "PATH=/usr/bin:/bin"};
  std::vector<char*> argv, envp;
  // argv and envp point into the strings of arguments and environment, which stay alive until
  // posix_spawn returns.
  for (std::string& argument : arguments) argv.push_back(argument.data());
  for (std::string& variable : environment) envp.push_back(variable.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  if (posix_spawn(&process_, kDispatcher, nullptr, nullptr, argv.data(), envp.data()) != 0)
    return false;
  // A real voice module may take some seconds to load its voices.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  // A missing socket after the 15 s is reported through the return value below.
  while (!fs::exists(socket) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  address_ = "unix_socket:" + socket.string();
  // Exported so libspeechd clients started later, Voxrelay among them, reach this dispatcher and
  // not the user's.
  setenv("SPEECHD_ADDRESS", address_.c_str(), 1);
  // False if the socket never appeared, although the process was spawned and is still stopped by
  // the destructor.
  return fs::exists(socket);
}

PrivateSpeechDispatcher::~PrivateSpeechDispatcher() {
  // Unset first, so this happens even when the spawn failed.
  unsetenv("SPEECHD_ADDRESS");
  if (process_ <= 0) return;
  // It does not always heed SIGTERM while its module is busy.
  kill(process_, SIGTERM);
  // Up to about two seconds of polling after SIGTERM before falling back to SIGKILL.
  for (int waited = 0; waited < 2000; waited += kPollMs) {
    if (waitpid(process_, nullptr, WNOHANG) == process_) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
  kill(process_, SIGKILL);
  waitpid(process_, nullptr, 0);
}

}  // namespace testing_support
