// The real Voxrelay program against a real game-side socket, speaking into
// its recording voice.

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/speech/speech_socket.h"
#include "platform/speech/speech_wire.h"
#include "tests/speech/voxrelay_session.h"

namespace {

namespace wire = platform::speech;
using Lines = std::vector<std::string>;

class VoxrelayTest : public ::testing::Test {
 protected:
  // A game socket, a server started against it, and its ready message.
  void StartWithGame() {
    ASSERT_TRUE(session.OpenGame());
    ASSERT_TRUE(session.StartServer());
    const auto ready = session.NextMessage();
    ASSERT_TRUE(ready.has_value());
    EXPECT_EQ(ready->code, wire::kReady);
  }
  void Speak(const std::string& text) { ASSERT_TRUE(session.Game().Send({wire::kSpeak, 0, text})); }
  // Sends a request the server must acknowledge, and waits for that.
  void SpeakAndWait(const std::string& text, uint32_t request) {
    ASSERT_TRUE(session.Game().Send({wire::kSpeak, request, text}));
    const auto answer = session.NextMessage();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->code, wire::kHandled);
    EXPECT_EQ(answer->request, request);
  }
  void ExpectGoneAndExit() {
    const auto gone = session.NextMessage();
    ASSERT_TRUE(gone.has_value());
    EXPECT_EQ(gone->code, wire::kGone);
    EXPECT_EQ(session.WaitServerExit(5000), 0);
  }

  testing_support::VoxrelaySession session;
};

TEST_F(VoxrelayTest, SaysReadyAndSpeaksEachRequestAfterCancellingTheLast) {
  StartWithGame();
  Speak("first text");
  Speak("zweiter Text, übrigens");
  EXPECT_EQ(session.WaitForRecord(4),
            (Lines{"cancel", "say first text", "cancel", "say zweiter Text, übrigens"}));
}

TEST_F(VoxrelayTest, AcknowledgesARequestOnlyAfterItWasSpoken) {
  StartWithGame();
  SpeakAndWait(" ", 7);
  EXPECT_EQ(session.Record(), (Lines{"cancel", "say  "}));
}

TEST_F(VoxrelayTest, LineFeedsAndEmptyTextsReachTheVoice) {
  StartWithGame();
  Speak("two\nlines");
  Speak("");
  EXPECT_EQ(session.WaitForRecord(4), (Lines{"cancel", "say two\\nlines", "cancel", "say "}));
}

TEST_F(VoxrelayTest, QuitReleasesTheVoiceSaysGoneAndEnds) {
  StartWithGame();
  Speak("bye");
  ASSERT_TRUE(session.Game().Send({wire::kQuit, 0, {}}));
  ExpectGoneAndExit();
  EXPECT_EQ(session.Record(), (Lines{"cancel", "say bye", "close"}));
  EXPECT_FALSE(std::filesystem::exists(session.LinkFolder() + "/Courtwise speech"));
}

TEST_F(VoxrelayTest, ATerminationSignalClosesItLikeAQuit) {
  StartWithGame();
  session.KillServer(SIGTERM);
  ExpectGoneAndExit();
  EXPECT_EQ(session.Record(), (Lines{"close"}));
}

TEST_F(VoxrelayTest, EndsAtOnceWithoutAWordWhenNoGameRuns) {
  ASSERT_TRUE(session.StartServer());
  EXPECT_EQ(session.WaitServerExit(5000), 0);
  EXPECT_TRUE(session.Record().empty());
  // A socket file a killed game left behind counts as no game.
  const std::string folder = session.LinkFolder();
  ASSERT_FALSE(folder.empty());
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  (folder + "/Courtwise").copy(address.sun_path, sizeof(address.sun_path) - 1);
  const int left = socket(AF_UNIX, SOCK_DGRAM, 0);
  ASSERT_EQ(bind(left, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  close(left);
  ASSERT_TRUE(session.StartServer());
  EXPECT_EQ(session.WaitServerExit(5000), 0);
  EXPECT_TRUE(session.Record().empty());
}

TEST_F(VoxrelayTest, SaysGoneAndEndsWhenItsVoiceCannotBeOpened) {
  ASSERT_TRUE(session.OpenGame());
  ASSERT_TRUE(session.StartServer((session.GameFolder() / "missing" / "voice.txt").string()));
  const auto gone = session.NextMessage();
  ASSERT_TRUE(gone.has_value());
  EXPECT_EQ(gone->code, wire::kGone);
  EXPECT_EQ(session.WaitServerExit(5000), 1);
}

// Datagrams the server must not act on, each followed by a good request that
// it must still speak.
TEST_F(VoxrelayTest, IgnoresDatagramsFromStrangersAndMalformedOnes) {
  StartWithGame();
  const std::string folder = session.LinkFolder();
  wire::LinkSocket stranger;
  ASSERT_TRUE(stranger.Open(folder, "Stranger", wire::kServerSocketName));
  ASSERT_TRUE(stranger.Send({wire::kSpeak, 0, "from a stranger"}));
  ASSERT_TRUE(stranger.Send({wire::kQuit, 0, {}}));

  // Raw datagrams from the game's own address.
  const int raw = session.Game().Descriptor();
  sockaddr_un server{};
  server.sun_family = AF_UNIX;
  (folder + "/Courtwise speech").copy(server.sun_path, sizeof(server.sun_path) - 1);
  const auto sendRaw = [&](const std::string& datagram) {
    EXPECT_EQ(sendto(raw, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&server),
                     sizeof(server)),
              ssize_t(datagram.size()));
  };
  const std::string head = wire::Encode({wire::kSpeak, 0, {}});
  const std::vector<std::string> bad = {
      "",
      head.substr(0, 11),                                // too short
      "XXXX" + head.substr(4) + "wrong magic",           // not ours
      head + std::string(wire::kMaxTextBytes + 1, 'a'),  // too long
      head + "bad \xC3\x28 text",                        // invalid UTF-8
      head + "\xED\xA0\x80",                             // a surrogate
  };
  for (const std::string& datagram : bad) sendRaw(datagram);
  ASSERT_TRUE(session.Game().Send({77, 0, "unknown code"}));
  SpeakAndWait("still here", 1);
  EXPECT_EQ(session.Record(), (Lines{"cancel", "say still here"}));
}

TEST_F(VoxrelayTest, TheLongestTextIsSpokenWhole) {
  StartWithGame();
  std::string longest;
  while (longest.size() + 2 <= wire::kMaxTextBytes) longest += "é";
  longest += "x";
  ASSERT_EQ(longest.size(), wire::kMaxTextBytes);
  SpeakAndWait(longest, 3);
  EXPECT_EQ(session.Record(), (Lines{"cancel", "say " + longest}));
}

TEST_F(VoxrelayTest, AStaleServerSocketFromAKilledServerIsReplaced) {
  StartWithGame();
  session.KillServer(SIGKILL);
  ASSERT_TRUE(session.WaitServerExit(5000).has_value());
  EXPECT_TRUE(std::filesystem::exists(session.LinkFolder() + "/Courtwise speech"));
  // The game's next request goes nowhere, and says so.
  EXPECT_FALSE(session.Game().Send({wire::kSpeak, 0, "lost"}));
  StartWithGame();
  SpeakAndWait("again", 2);
  EXPECT_EQ(session.Record(), (Lines{"cancel", "say again"}));
}

TEST_F(VoxrelayTest, ASecondServerTakesOverAndTheFirstEndsWithoutCuttingTheLink) {
  StartWithGame();
  const pid_t first = session.Server();
  ASSERT_TRUE(session.StartServer());
  const auto ready = session.NextMessage();
  ASSERT_TRUE(ready.has_value());
  EXPECT_EQ(ready->code, wire::kReady);
  // The first notices at its next watch that its name is taken and ends
  // silently: no gone that would cut the game off from the second.
  int status = 0;
  ASSERT_EQ(waitpid(first, &status, 0), first);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_FALSE(session.NextMessage(200).has_value());
  SpeakAndWait("to the second", 4);
  // Both speak into one record: the first released its voice as it ended.
  EXPECT_EQ(session.Record(), (Lines{"close", "cancel", "say to the second"}));
}

TEST_F(VoxrelayTest, TheWatchEndsItWhenTheGameHasGone) {
  StartWithGame();
  session.Game().Close();
  // At most ten seconds go by between two looks.
  EXPECT_EQ(session.WaitServerExit(11'000), 0);
  EXPECT_EQ(session.Record(), (Lines{"close"}));
}

}  // namespace
