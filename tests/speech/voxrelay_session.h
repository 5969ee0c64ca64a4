#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/speech/speech_socket.h"

namespace testing_support {

// The real Voxrelay against a game-side socket of the test's own. Each
// session has a scratch game folder holding a copy of the built program and
// a private runtime folder ($XDG_RUNTIME_DIR), so sessions of parallel tests
// never meet. The server speaks into the recording voice, whose file the
// test reads.
class VoxrelaySession {
 public:
  VoxrelaySession();
  ~VoxrelaySession();

  const std::filesystem::path& GameFolder() const { return gameFolder_; }
  // The game folder as the programs name it, ending in '/'.
  std::string GameFolderPath() const { return gameFolder_.string() + "/"; }
  const std::filesystem::path& RecordFile() const { return recordFile_; }
  // A scratch folder of the session's own, for anything else a test needs.
  const std::filesystem::path& Root() const { return root_; }
  // The private folder where both sockets meet.
  std::string LinkFolder() const;

  // Binds the game's socket, as the game does.
  bool OpenGame();
  platform::speech::LinkSocket& Game() { return game_; }
  // Starts the copy of Voxrelay, recording into `record` (default: the
  // session's record file).
  bool StartServer(const std::string& record = {});
  // Starts it on its real voice, speech-dispatcher.
  bool StartServerOnDispatcher();
  pid_t Server() const { return server_; }

  // The next message to the game within timeoutMs, if any.
  std::optional<platform::speech::Message> NextMessage(int timeoutMs = 5000);
  // Waits until the record file has at least `lines` lines, up to timeoutMs.
  std::vector<std::string> WaitForRecord(size_t lines, int timeoutMs = 5000);
  std::vector<std::string> Record() const;
  // Waits for the server to end; its exit status, or none after timeoutMs.
  std::optional<int> WaitServerExit(int timeoutMs);
  void KillServer(int signal);

 private:
  std::filesystem::path root_;
  std::filesystem::path gameFolder_;
  std::filesystem::path runtimeFolder_;
  std::filesystem::path recordFile_;
  platform::speech::LinkSocket game_;
  pid_t server_ = -1;
  std::string savedRuntime_;
  bool hadRuntime_ = false;
};

// A speech-dispatcher of the caller's own, in a folder of the caller's: its
// configuration, socket and log are there, and its one output module appends
// each text it is given, as a line, to the file Spoken() after `delay`
// seconds (a text cancelled meanwhile is not written). No sound card and no
// session bus are needed: its audio goes to libao's null driver. Programs
// started while it runs reach it through SPEECHD_ADDRESS.
class PrivateSpeechDispatcher {
 public:
  ~PrivateSpeechDispatcher();
  static bool Installed();
  bool Start(const std::filesystem::path& folder, const std::string& delay = "0.2");
  // The module that speaks: "recorder" (above), or a real one such as
  // "espeak-ng", whose speech goes to the null driver; set before Start.
  std::string module = "recorder";
  static bool HasModule(const std::string& name);
  const std::filesystem::path& Spoken() const { return spoken_; }
  const std::string& Address() const { return address_; }

 private:
  std::filesystem::path spoken_;
  std::string address_;
  pid_t process_ = -1;
};

// The built Voxrelay in the build's game folder ($COURTWISE_GAME_DIR).
std::filesystem::path BuiltVoxrelay();

}  // namespace testing_support
