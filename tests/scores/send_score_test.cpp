/*
 * Drives the send-score screen end to end: a screens fixture with the send-score clips, a profile
 * in config.dat, a curl web client in the registry and a local lobby server whose address goes
 * into the game context. SendFromMenu sets the score, picks the main-menu item, checks the
 * question clip, clears the played list and presses the answer, so each test compares only the
 * clips played after the answer. The tests check which clips announce the place reached, that a
 * sent score is cleared while an unsent one is kept, what the server's top-ten page shows, and how
 * PlaceOfAnswer reads a response body.
 */
#include "game/scores/send_score.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/screens/main_menu.h"
#include "platform/keyboard/virtual_keys.h"
#include "platform/registry.h"
#include "platform/web/curl_web_client.h"
#include "tests/screens/screens_fixture.h"
#include "tests/support/lobby_server.h"

namespace {

namespace vk = platform::vk;
using Clips = std::vector<std::string>;

const std::string kSending = "game\\sending_score.vgz";
const std::string kMadeIt = "game\\made_it.vgz";
const std::string kNotEnough = "game\\not_enough.vgz";
const std::string kMenuItem = "menu\\send_score.vgz";

// Each place number has its own clip, so place 3 is announced with score\3.vgz.
std::string NumberClip(int n) {
  return "score\\" + std::to_string(n) + ".vgz";
}

class SendScoreTest : public screens_test::ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    WriteScreenClips();
    // Written before LoadStartupBanks so the banks find every clip file.
    for (const std::string_view name : kSendScoreClipNames) WriteClip(std::string(name));
    LoadStartupBanks();
    WriteProfile("Ann\nLee\nann@example.org\nann7");
    platform::Registry().web = &client;
    // An empty base address means the lobby server did not start, and no test can send anything.
    ASSERT_FALSE(server.BaseAddress().empty()) << "courtwise-server did not start";
    ctx->ServerAddress = server.BaseAddress();
    ctx->PlayerIdentifier = "ann7";
    // Both go to the server with each score; a top-ten row shows Difficulty then OnlineScore, here
    // 3 then 2.
    ctx->OnlineScore = 2;
    ctx->Difficulty = 3;
  }

  void WriteProfile(const std::string& text) {
    WriteBytes("config.dat", std::vector<uint8_t>(text.begin(), text.end()));
  }

  // The main menu's send-score item, then the player's answer to the question.
  void SendFromMenu(uint32_t score, uint32_t answer = vk::Letter('Y')) {
    ctx->Score = score;
    ReachMainMenuItem(MainMenuSendScore);
    Press(vk::kEnter);
    ASSERT_EQ(ctx->GameState, StateSendScore);
    ASSERT_EQ(LastPlayed(), "game\\check_connected.vgz");
    // Clears the record so Played() in each test holds only what follows the answer.
    ForgetPlayed();
    Press(answer);
  }

  std::string TopTenPage() {
    // Reads the server's root page with the same client, outside the game.
    const platform::WebAnswer page = client.Get(server.BaseAddress() + "/", "");
    EXPECT_EQ(page.kind, platform::WebAnswer::Ok);
    return page.text;
  }

  platform::CurlWebClient client;
  testing_support::LobbyServer server;
};

// Ten scores, each lower than the ones before, reach places 1 to 10 in turn;
// the eleventh is not enough. Places 1 and 10 differ only in the answer's length.
TEST_F(SendScoreTest, EachPlaceOfTheTopTenIsSaidAndTheEleventhIsNotEnough) {
  for (int place = 1; place <= 11; ++place) {
    // 1100 down to 200 for places 1 to 10, then 100 for the eleventh, each below every score the
    // server already holds.
    const uint32_t score = uint32_t(1200 - 100 * place);
    SendFromMenu(score);
    const Clips expected = place <= 10 ? Clips{kSending, kMadeIt, NumberClip(place), kMenuItem}
                                       : Clips{kSending, kNotEnough, kMenuItem};
    EXPECT_EQ(Played(), expected) << "score " << score;
    EXPECT_EQ(ctx->Score, 0u) << "a score is sent once";
    EXPECT_EQ(ctx->GameState, StateMainMenu);
    // The send-score clips are released once the screen returns to the menu, so every handle reads
    // false.
    for (const Sound clip : ctx->SendScoreClips) EXPECT_FALSE(clip) << "released";
  }
}

TEST_F(SendScoreTest, TheTopTenPageShowsTheScoreWithTheProfileAsTyped) {
  // Non-ASCII bytes and the characters &, + and # check that the names arrive unaltered and that
  // the page escapes & as &amp;.
  WriteProfile(
      "Zo\xC3\xAB & Bo #1\nL\xC3\xA9"
      "e+Smith\nzoe@example.org\nzoe5");
  SendFromMenu(4321);
  EXPECT_EQ(Played(), (Clips{kSending, kMadeIt, NumberClip(1), kMenuItem}));
  const std::string page = TopTenPage();
  // The first and last names appear on the page joined by one space.
  EXPECT_NE(page.find("Zo\xC3\xAB &amp; Bo #1 L\xC3\xA9"
                      "e+Smith"),
            std::string::npos)
      << page;
  // One table row: login, score, then Difficulty and OnlineScore from the context.
  EXPECT_NE(page.find("<td>zoe5</td><td>4321</td><td>3</td><td>2</td>"), std::string::npos) << page;
}

// What the server never took keeps the score, so the player can try again;
// nothing is said after the sending clip.
struct UnsentCase {
  const char* name;
  std::string serverAddress;  // empty: the test's server
  // The login sent with the score; one case gives a value the server refuses.
  std::string identifier;
};

void PrintTo(const UnsentCase& c, std::ostream* out) {
  *out << c.name;
}

class ScoreNotTakenTest : public SendScoreTest, public ::testing::WithParamInterface<UnsentCase> {};

TEST_P(ScoreNotTakenTest, KeepsTheScoreAndSaysNothing) {
  // Only a non-empty address replaces the one SetUp set.
  if (!GetParam().serverAddress.empty()) ctx->ServerAddress = GetParam().serverAddress;
  ctx->PlayerIdentifier = GetParam().identifier;
  SendFromMenu(777);
  EXPECT_EQ(Played(), (Clips{kSending, kMenuItem}));
  EXPECT_EQ(ctx->Score, 777u);
  EXPECT_EQ(ctx->GameState, StateMainMenu);
  // The server still holds no score, so the failed send left nothing behind.
  EXPECT_NE(TopTenPage().find("No scores yet."), std::string::npos);
}

// Port 1 on the loopback address normally has no listener and a .invalid host never resolves, so
// those two fail before any request; the third reaches the server with a login it does not accept.
INSTANTIATE_TEST_SUITE_P(Failures, ScoreNotTakenTest,
                         ::testing::Values(UnsentCase{"unreachable", "http://127.0.0.1:1", "ann7"},
                                           UnsentCase{"unknown_host", "http://no-such-host.invalid",
                                                      "ann7"},
                                           UnsentCase{"refused_by_server", "", "not a login"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Without a profile there is nothing to send: the player is asked to run the
// configuration first, and no request is made.
TEST_F(SendScoreTest, AProfileThatCannotBeReadSendsNothing) {
  for (const bool exists : {false, true}) {
    // Removed each round so the first pass has no file and the second an empty one, which the
    // profile readers treat as unreadable.
    std::filesystem::remove(gameDir / "config.dat");
    if (exists) WriteProfile("");
    SendFromMenu(500);
    EXPECT_EQ(Played(), (Clips{"game\\say_config_first.vgz", kMenuItem})) << exists;
    // The score stays for a later try.
    EXPECT_EQ(ctx->Score, 500u);
  }
  EXPECT_NE(TopTenPage().find("No scores yet."), std::string::npos);
}

TEST_F(SendScoreTest, EscapeOrNAtOnceStopsTheQuestionAndSendsNothing) {
  for (const uint32_t key : {uint32_t(vk::kEscape), vk::Letter('N')}) {
    SendFromMenu(900, key);
    // Only the menu item is announced again; no sending clip plays.
    EXPECT_EQ(Played(), Clips{kMenuItem});
    // Still sounding are the menu clip and the announced item, with the question clip stopped.
    EXPECT_EQ(Sounding(), (Clips{"menu\\bgrn.vgz", kMenuItem}));
    EXPECT_EQ(ctx->Score, 900u);
    EXPECT_EQ(ctx->GameState, StateMainMenu);
  }
  EXPECT_NE(TopTenPage().find("No scores yet."), std::string::npos);
}

TEST_F(SendScoreTest, OtherKeysLeaveTheQuestionAsked) {
  // Enter is not an answer: nothing new plays and the question clip keeps sounding.
  SendFromMenu(900, vk::kEnter);
  EXPECT_TRUE(Played().empty());
  EXPECT_EQ(ctx->GameState, StateSendScore);
  EXPECT_EQ(Sounding(), (Clips{"game\\check_connected.vgz", "menu\\bgrn.vgz"}));
}

TEST(PlaceOfAnswerTest, ReadsOnlyWhatTheServerMeans) {
  struct Case {
    std::string_view body;
    int32_t place;
  };
  // Only the exact bodies 1 to 10 are places; an empty body gives 0, and anything else, even 0 or
  // a leading space, gives -1.
  for (const Case& c : {Case{"", 0}, Case{"1", 1}, Case{"10", 10}, Case{"2", 2}, Case{"9", 9},
                        Case{"0", -1}, Case{"<html>", -1}, Case{" 3", -1}})
    EXPECT_EQ(PlaceOfAnswer(c.body), c.place) << c.body;
}

}  // namespace
