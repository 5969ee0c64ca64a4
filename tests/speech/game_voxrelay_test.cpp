// The whole link: the game on the simulated window with its real speech
// socket, starting the real Voxrelay from its game folder.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "game/context/game_context.h"
#include "game/speech/speech_link.h"
#include "platform/registry.h"
#include "platform/speech/socket_speech_channel.h"
#include "tests/shell/game_harness.h"
#include "tests/speech/voxrelay_session.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

class GameVoxrelayTest : public testing_support::GameHarness {
 protected:
  GameVoxrelayTest() {
    platform::Registry().speech = &channel;
    fs::copy_file(testing_support::BuiltVoxrelay(), gameDir / "Voxrelay");
    // Short: a socket's whole path must fit into 108 bytes.
    runtime = fs::temp_directory_path() / ("cw-run-" + std::to_string(getpid()));
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    if (const char* saved = std::getenv("XDG_RUNTIME_DIR")) savedRuntime_ = saved;
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("COURTWISE_VOXRELAY_RECORD", (gameDir / "voice.txt").c_str(), 1);
  }
  ~GameVoxrelayTest() override {
    QuitSpeechServer(*ctx);
    WaitUntil([&] { return ctx->SpeechWindow.empty(); });
    unsetenv("COURTWISE_VOXRELAY_RECORD");
    fs::remove_all(runtime);
    if (savedRuntime_)
      setenv("XDG_RUNTIME_DIR", savedRuntime_->c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
  }

  // Runs the game's loop, in real time as far as the server is concerned,
  // until `done` holds or five seconds have passed.
  template <typename Done>
  bool WaitUntil(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      RunFor(10);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  Lines Record() {
    Lines lines;
    std::ifstream in(gameDir / "voice.txt");
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  platform::SocketSpeechChannel channel;
  fs::path runtime;
  std::optional<std::string> savedRuntime_;
};

TEST_F(GameVoxrelayTest, TheGameStartsItHearsReadySpeaksCutsAndQuits) {
  StartInMainMenu();
  ASSERT_TRUE(StartSpeechServer(*ctx));
  ASSERT_TRUE(WaitUntil([&] { return !ctx->SpeechWindow.empty(); }));
  EXPECT_NE(ctx->SpeechMessage, 0u);
  SpeakText(*ctx, "ann7 Ann Lee");
  ASSERT_TRUE(WaitUntil([&] { return Record().size() >= 2; }));
  // The cut returns once the server has handled it: the blank is already said.
  CutSpeech(*ctx);
  EXPECT_EQ(Record(), (Lines{"cancel", "say ann7 Ann Lee", "cancel", "say  "}));
  QuitSpeechServer(*ctx);
  EXPECT_FALSE(ctx->SpeechWindow.empty());
  ASSERT_TRUE(WaitUntil([&] { return ctx->SpeechWindow.empty(); }));
  EXPECT_EQ(Record().back(), "close");
  // A new lobby visit starts a new server.
  ASSERT_TRUE(StartSpeechServer(*ctx));
  ASSERT_TRUE(WaitUntil([&] { return !ctx->SpeechWindow.empty(); }));
}

TEST_F(GameVoxrelayTest, SwitchedOffTheServerDoesNotStartAndTheGameGoesOn) {
  fs::rename(gameDir / "Voxrelay", gameDir / "Voxrelay1");
  StartInMainMenu();
  EXPECT_FALSE(StartSpeechServer(*ctx));
  RunFor(500);
  EXPECT_TRUE(ctx->SpeechWindow.empty());
  SpeakText(*ctx, "nobody");
  EXPECT_EQ(ctx->GameState, StateMainMenu);
}

}  // namespace
