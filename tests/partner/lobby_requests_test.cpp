// The four lobby requests of one game: against the real courtwise-server for
// what the server answers, and against a fake one for what a broken server
// or network does.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/partner/lobby.h"
#include "game/partner/lobby_web.h"
#include "game/partner/web_get.h"
#include "game/sound/bank.h"
#include "platform/audio/riff_wave.h"
#include "platform/network/posix_network.h"
#include "platform/registry.h"
#include "platform/web/curl_web_client.h"
#include "platform/web/sim_web_client.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/lobby_server.h"
#include "tests/support/sim_platform.h"

namespace {

using testing_support::Body;
using testing_support::FakeReply;

// Fixture for the lobby's four requests: registers its own web client and network in the platform
// registry, writes and loads the lobby clip bank, and starts each test in the lobby as player ann7
// against a per-test server.
class LobbyRequestsTest : public testing_support::SimPlatformTest {
 protected:
  // The order matters. The registry must point at the fixture's client and network before any
  // lobby call, and the clip files must exist before LoadBank reads them.
  void SetUp() override {
    // An empty base address means the server process did not come up, so every request test would
    // fail for an unrelated reason.
    ASSERT_FALSE(server.BaseAddress().empty()) << "courtwise-server did not start";
    platform::Registry().web = &client;
    platform::Registry().network = &network;
    for (std::string_view name : kLobbyClipNames) WriteClip(std::string(name));
    WriteWave("level3/new_list.wav");
    OpenSoundDevice();
    ASSERT_TRUE(LoadBank(*ctx, ctx->LobbyClips, kLobbyClipNames));
    // Starting in StateLobby lets each failure test see the switch to StateMainMenu.
    ctx->GameState = StateLobby;
    // The login and the identifier start equal; they can differ. The announce and fetch URLs carry
    // the identifier, while removal carries PlayerLogin (see the URLs checked further down).
    ctx->PlayerLogin = ctx->PlayerIdentifier = "ann7";
    ctx->PlayerFirstName = "Ann";
    ctx->PlayerLastName = "Lee";
    ctx->ServerAddress = server.BaseAddress();
  }
  // Runs after tests that already left the lobby and released the bank, as well as after tests
  // that stayed in it.
  void TearDown() override {
    LobbyRemove(*ctx);
    ReleaseBank(ctx->LobbyClips);
  }

  // Writes a 100 ms mono 22050 Hz tone as a RIFF wave file under the game's folder.
  void WriteWave(const std::string& path) {
    WriteBytes(path, platform::BuildRiffWave(testing_support::PcmFormat(22050, 1),
                                             testing_support::ToneSamples(22050, 1, 100)));
  }

  // Another player on the same server, from another address of this machine.
  void AnnounceOther(const std::string& login, const std::string& first, const std::string& last) {
    platform::CurlWebClient other;
    // LobbyUrl fills the %s slots in order: login, an empty user id, first name, last name.
    const std::string url = LobbyUrl(
        server.BaseAddress(), "/courtwise/wait1.php?login=%s & user_id=%s &f_name=%s &l_name=%s",
        {login, "", first, last});
    // An answer whose first character is "0" is the server's success. The failure cases show that
    // "1" or a leading blank count as an error.
    ASSERT_EQ(other.Get(url, "127.0.0.1").text.substr(0, 1), "0");
  }

  // Every clip name played since the last ClearCalls, in order.
  std::vector<std::string> Heard() const { return audio.PlayedNames(); }
  // Matches by suffix, because wave files are reported with the game's folder in front, unlike
  // bank clips.
  bool HeardAny(std::string_view name) const {
    const auto heard = Heard();
    return std::any_of(heard.begin(), heard.end(),
                       [&](const std::string& h) { return h.ends_with(name); });
  }

  testing_support::LobbyServer server;
  platform::CurlWebClient client{1000, 2000};
  platform::PosixNetwork network;
};

// Reserved URL characters in the names must survive the round trip through the server. A cursor of
// -1 after announcing means no entry is selected yet.
TEST_F(LobbyRequestsTest, AnnouncingListsThePlayerWithTheNamesIntactThenTheKeyHelp) {
  ctx->PlayerFirstName = "A&B #1";
  ctx->PlayerLastName = "Lee=Ann?x";
  ctx->PlayerIdentifier = "  ann7\t";  // announced without the blanks
  ASSERT_TRUE(LobbyAnnounce(*ctx));
  EXPECT_EQ(ctx->PartnerCount, 1);
  EXPECT_EQ(ctx->PartnerCursor, -1);
  EXPECT_EQ(ctx->PartnerList[0].Login, "ann7");
  EXPECT_EQ(ctx->PartnerList[0].FirstName, "A&B #1");
  EXPECT_EQ(ctx->PartnerList[0].LastName, "Lee=Ann?x");
  // The first list never counts as grown, so only the key help plays.
  EXPECT_EQ(Heard(), std::vector<std::string>{"level3\\keys.vgz"});
  EXPECT_EQ(ctx->GameState, StateLobby);
}

// The new-list sound needs an earlier list to compare against. The first announce and a fetch of
// the same size stay silent; the list only grows, from 1 to 2 entries, after bob8 joins.
TEST_F(LobbyRequestsTest, AGrownListSoundsOnlyFromTheSecondFetchOn) {
  ASSERT_TRUE(LobbyAnnounce(*ctx));
  EXPECT_FALSE(HeardAny("new_list.wav"));
  ASSERT_TRUE(LobbyFetchList(*ctx));  // the same size
  EXPECT_FALSE(HeardAny("new_list.wav"));
  AnnounceOther("bob8", "Bob", "Ray");
  // Clears the earlier calls, so only the second announce's clips are counted.
  audio.ClearCalls();
  ASSERT_TRUE(LobbyAnnounce(*ctx));
  EXPECT_EQ(ctx->PartnerCount, 2);
  EXPECT_EQ(ctx->PartnerList[1].Login, "bob8");
  const auto heard = Heard();
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_TRUE(heard[0].ends_with("level3/new_list.wav"));  // before the key help
  EXPECT_EQ(heard[1], "level3\\keys.vgz");
}

TEST_F(LobbyRequestsTest, RemovingTakesThePlayerOffTheList) {
  ASSERT_TRUE(LobbyAnnounce(*ctx));
  EXPECT_TRUE(LobbyRemove(*ctx));
  ASSERT_TRUE(LobbyFetchList(*ctx));
  EXPECT_EQ(ctx->PartnerCount, 1);
  // An empty lobby still yields one entry, so PartnerCount is 1 rather than 0.
  EXPECT_EQ(ctx->PartnerList[0].Login, "0");  // the placeholder: nobody waits
}

TEST_F(LobbyRequestsTest, ChoosingOneselfSaysSoAndFetchesTheListAgain) {
  ASSERT_TRUE(LobbyAnnounce(*ctx));
  // Entry 0 is the player's own, because ann7 is the only one listed.
  ctx->PartnerCursor = 0;
  audio.ClearCalls();
  LobbyChoose(*ctx);
  // your_self is followed by the key help, which comes from the list being fetched again.
  EXPECT_EQ(Heard(), (std::vector<std::string>{"level3\\your_self.vgz", "level3\\keys.vgz"}));
  EXPECT_EQ(ctx->GameState, StateLobby);
  EXPECT_FALSE(ctx->InvitationSent);
}

TEST_F(LobbyRequestsTest, ChoosingAPlayerWhoLeftIsAServerErrorThatEndsTheVisit) {
  AnnounceOther("bob8", "Bob", "Ray");
  ASSERT_TRUE(LobbyAnnounce(*ctx));
  ASSERT_EQ(ctx->PartnerList[0].Login, "bob8");  // the list keeps the order of arrival
  // The server no longer knows this login, so the choose request gets an error answer.
  ctx->PartnerList[0].Login = "zed9";            // gone by the time it is chosen
  ctx->PartnerCursor = 0;
  audio.ClearCalls();
  LobbyChoose(*ctx);
  EXPECT_EQ(Heard().at(0), "level3\\error.vgz");
  EXPECT_EQ(ctx->GameState, StateMainMenu);
  // An empty first slot shows that leaving the lobby released the whole bank.
  EXPECT_FALSE(ctx->LobbyClips[0]);
}

TEST_F(LobbyRequestsTest, ThePlaceholderIsNeverChosen) {
  ASSERT_TRUE(LobbyFetchList(*ctx));
  ASSERT_EQ(ctx->PartnerList[0].Login, "0");
  ctx->PartnerCursor = 0;
  audio.ClearCalls();
  LobbyChoose(*ctx);
  // No request and no clip: the placeholder login "0" is skipped before anything is sent.
  EXPECT_TRUE(Heard().empty());
  EXPECT_EQ(ctx->GameState, StateLobby);
}

TEST_F(LobbyRequestsTest, ATooLongUrlIsRefusedWithTheUrlClip) {
  // Each ampersand encodes to three characters, so the URL is refused for its length.
  ctx->PlayerFirstName = std::string(400, '&');  // 1,200 characters encoded
  EXPECT_FALSE(LobbyAnnounce(*ctx));
  EXPECT_EQ(Heard().at(0), "level3\\not_url.vgz");
  // The refusal ends the visit like a server failure: the URL clip, then the main menu.
  EXPECT_EQ(ctx->GameState, StateMainMenu);
}

// Each failure: its clip, heard to its end, then the main menu.
struct FailureCase {
  // Used as the test's name suffix by the generator below and by PrintTo.
  const char* name;
  FakeReply reply;
  const char* clip;
};

// Lets gtest print a failing case by its name instead of its raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
  *os << c.name;
}

// Keeps a well-formed "0|" body, so only the HTTP status can make the request fail.
FakeReply WithStatus(int status) {
  FakeReply reply = Body("0|");
  reply.status = status;
  return reply;
}

FakeReply CutShort() {
  FakeReply reply = Body("0|");
  // Announces 50 bytes but the body holds 2, so the reply ends early.
  reply.contentLength = 50;
  return reply;
}

FakeReply Hangs() {
  FakeReply reply;
  // The fake closes the connection without sending any reply.
  reply.closeWithoutAnswer = true;
  return reply;
}

class LobbyFailureTest : public LobbyRequestsTest,
                         public ::testing::WithParamInterface<FailureCase> {
 protected:
  // Answers each request with the next queued reply.
  testing_support::FakeHttpServer fake;
};

TEST_P(LobbyFailureTest, AnnounceFetchAndChooseEachEndTheVisitWithTheClip) {
  using Step = bool (*)(GameContext&);
  // LobbyChoose returns nothing. The lambda turns it into the shared bool(GameContext&) signature
  // by reporting whether the game stayed in the lobby; being captureless, it converts to a
  // function pointer.
  const Step steps[] = {
      LobbyAnnounce,
      LobbyFetchList,
      [](GameContext& c) {
        // Any login other than the placeholder "0" makes LobbyChoose send a request.
        c.PartnerList[0].Login = "bob8";
        c.PartnerCursor = 0;
        LobbyChoose(c);
        return c.GameState == StateLobby;
      },
  };
  for (const Step step : steps) {
    // Each step starts from the lobby, because the previous step's failure moved the game to the
    // main menu.
    ctx->ServerAddress = fake.BaseAddress();
    ctx->GameState = StateLobby;
    // Reloads the bank only when the previous step released it; the || skips LoadBank while slot 0
    // is still loaded.
    ASSERT_TRUE(ctx->LobbyClips[0] || LoadBank(*ctx, ctx->LobbyClips, kLobbyClipNames));
    fake.Queue(GetParam().reply);
    audio.ClearCalls();
    const uint64_t before = clock.NowMs();
    EXPECT_FALSE(step(*ctx));
    EXPECT_EQ(Heard().at(0), GetParam().clip);
    // Measured on the simulated clock: the step returns only after its clip has played out.
    EXPECT_GE(clock.NowMs() - before, 100u);  // the clip was waited for
    EXPECT_EQ(ctx->GameState, StateMainMenu);
    EXPECT_FALSE(ctx->LobbyClips[LobbyMusic]);  // the bank is released
  }
}

// Each case maps one kind of broken answer to a clip. Bad content plays error, no usable HTTP
// answer plays not_url, and a truncated body plays not_partner.
INSTANTIATE_TEST_SUITE_P(
    Answers, LobbyFailureTest,
    ::testing::Values(FailureCase{"error_answer", Body("1"), "level3\\error.vgz"},
                      FailureCase{"empty_answer", Body(""), "level3\\error.vgz"},
                      FailureCase{"answer_beginning_with_a_blank", Body(" 0|"),
                                  "level3\\error.vgz"},
                      FailureCase{"not_found", WithStatus(404), "level3\\not_url.vgz"},
                      FailureCase{"closed_without_answer", Hangs(), "level3\\not_url.vgz"},
                      FailureCase{"body_cut_short", CutShort(), "level3\\not_partner.vgz"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// With no web client registered, announcing fails before any request is made.
TEST_F(LobbyRequestsTest, WithoutTheWebLibraryTheNoInternetClipPlays) {
  platform::Registry().web = nullptr;
  EXPECT_FALSE(LobbyAnnounce(*ctx));
  EXPECT_EQ(Heard().at(0), "level3\\cant_connect.vgz");
  EXPECT_EQ(ctx->GameState, StateMainMenu);
  EXPECT_FALSE(LobbyRemove(*ctx));  // silent
}

TEST_F(LobbyRequestsTest, TheRequestsCarryTheirValuesEncodedAndTheTemplateBlanksAsPercent20) {
  // Replies with its queued answers in order and records each request's URL and source address.
  platform::SimWebClient sim;
  // Three answers: announcing makes two requests, to wait1 and then show1, and removal makes one.
  sim.answers = {{WebAnswer::Ok, "0|"}, {WebAnswer::Ok, "0|"}, {WebAnswer::Ok, "0|x"}};
  platform::Registry().web = &sim;
  ctx->ServerAddress = "http://h:1";
  ctx->PlayerIdentifier = " a b ";
  ctx->PlayerUserId = "u&1";
  ctx->LinkAddress = "127.0.0.2";
  // wait1 gets the trimmed identifier "a b" and show1 the untrimmed " a b ". The template's own
  // blanks around "&" also come out as %20, while "&" inside the user id becomes %26.
  ASSERT_TRUE(LobbyAnnounce(*ctx));
  EXPECT_TRUE(LobbyRemove(*ctx));
  ASSERT_EQ(sim.requests.size(), 3u);
  EXPECT_EQ(
      sim.requests[0].url,
      "http://h:1/courtwise/wait1.php?login=a%20b%20&%20user_id=u%261%20&f_name=Ann%20&l_name=Lee");
  EXPECT_EQ(sim.requests[1].url, "http://h:1/courtwise/show1.php?login=%20a%20b%20");
  EXPECT_EQ(sim.requests[2].url, "http://h:1/courtwise/rem.php?login=ann7");
  // LinkAddress is the source address of every request.
  for (const auto& request : sim.requests) EXPECT_EQ(request.sourceAddress, "127.0.0.2");
  // Points the registry back at the fixture's client before `sim`, a local, is destroyed.
  platform::Registry().web = &client;
}

TEST_F(LobbyRequestsTest, AListOfMoreThan999PlayersKeepsTheFirst999AndTheWayBack) {
  testing_support::FakeHttpServer fake;
  std::string list = "0|";
  // Builds 1500 entries, which is more than the list holds.
  for (int i = 0; i < 1500; ++i) list += "p" + std::to_string(i) + "|";
  fake.Queue(Body(list));
  ctx->ServerAddress = fake.BaseAddress();
  ASSERT_TRUE(LobbyFetchList(*ctx));
  EXPECT_EQ(ctx->PartnerCount, 999);
  EXPECT_EQ(ctx->PartnerList[998].LastName, "p998");
  // Slot 999 stays free: a cursor equal to PartnerCount is the way back.
  EXPECT_TRUE(ctx->PartnerList[999].Login.empty());
}

}  // namespace
