// Voxrelay on its real voice: a speech-dispatcher of the test's own whose one
// output module writes each text it is given into a file.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/speech/speech_wire.h"
#include "tests/speech/voxrelay_session.h"

namespace {

namespace fs = std::filesystem;
namespace wire = platform::speech;
using Lines = std::vector<std::string>;

Lines ReadLines(const fs::path& file) {
  Lines lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class DispatcherVoxrelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing_support::PrivateSpeechDispatcher::Installed())
      GTEST_SKIP() << "speech-dispatcher is not installed";
    ASSERT_TRUE(dispatcher.Start(session.Root()));
    spoken_ = dispatcher.Spoken();
  }
  void TearDown() override {
    unsetenv("SPEECHD_CMD");
    unsetenv("LSAN_OPTIONS");
  }

  // Waits until the module has written `lines` lines.
  Lines WaitForSpoken(size_t lines) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    Lines spoken = ReadLines(spoken_);
    while (spoken.size() < lines && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      spoken = ReadLines(spoken_);
    }
    return spoken;
  }

  void StartServer() {
    ASSERT_TRUE(session.OpenGame());
    ASSERT_TRUE(session.StartServerOnDispatcher());
    const auto ready = session.NextMessage();
    ASSERT_TRUE(ready.has_value());
    EXPECT_EQ(ready->code, wire::kReady);
  }

  testing_support::VoxrelaySession session;
  testing_support::PrivateSpeechDispatcher dispatcher;
  fs::path spoken_;
};

TEST_F(DispatcherVoxrelayTest, TheGamesTextReachesSpeechDispatcher) {
  StartServer();
  ASSERT_TRUE(session.Game().Send({wire::kSpeak, 0, "hello from the lobby"}));
  EXPECT_EQ(WaitForSpoken(1), (Lines{"hello from the lobby"}));
  ASSERT_TRUE(session.Game().Send({wire::kQuit, 0, {}}));
  const auto gone = session.NextMessage();
  ASSERT_TRUE(gone.has_value());
  EXPECT_EQ(gone->code, wire::kGone);
  EXPECT_EQ(session.WaitServerExit(5000), 0);
}

TEST_F(DispatcherVoxrelayTest, TheSecondOfTwoRequestsCancelsTheFirst) {
  StartServer();
  ASSERT_TRUE(session.Game().Send({wire::kSpeak, 0, "first request"}));
  // Let the module begin the first: only then can a cancel be told from a
  // merely late start.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ASSERT_TRUE(session.Game().Send({wire::kSpeak, 1, "second request"}));
  const auto handled = session.NextMessage();
  ASSERT_TRUE(handled.has_value());
  EXPECT_EQ(handled->code, wire::kHandled);
  // The first was cancelled while the module was still working on it.
  EXPECT_EQ(WaitForSpoken(1), (Lines{"second request"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_EQ(ReadLines(spoken_), (Lines{"second request"}));
}

TEST_F(DispatcherVoxrelayTest, ASpeechDispatcherThatCannotBeReachedMeansGone) {
  setenv("SPEECHD_ADDRESS", ("unix_socket:" + (session.Root() / "none.sock").string()).c_str(), 1);
  setenv("SPEECHD_CMD", "/bin/false", 1);  // and none may be started in its place
  // Under LeakSanitizer the server would report what libspeechd keeps on this
  // path; the full stack lets the suppression find libspeechd in it.
  setenv("LSAN_OPTIONS",
         "suppressions=" COURTWISE_SPEECH_LSAN_SUPPRESSIONS
         ":print_suppressions=0:fast_unwind_on_malloc=0",
         1);
  ASSERT_TRUE(session.OpenGame());
  ASSERT_TRUE(session.StartServerOnDispatcher());
  const auto gone = session.NextMessage();
  ASSERT_TRUE(gone.has_value());
  EXPECT_EQ(gone->code, wire::kGone);
  EXPECT_EQ(session.WaitServerExit(5000), 1);
}

}  // namespace
