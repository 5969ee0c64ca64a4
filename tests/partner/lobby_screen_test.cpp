// The lobby and the connection check as players meet them: two games, each
// with its own folder, sound device and link address, joined by the real
// partner link and a real courtwise-server, driven by keys and ticks.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/match/match_clips.h"
#include "game/partner/connection_check.h"
#include "game/partner/lobby.h"
#include "game/partner/partner_link.h"
#include "game/screens/main_menu.h"
#include "game/screens/score_announcer.h"
#include "game/shell/partner_wiring.h"
#include "game/shell/state_machine.h"
#include "game/sound/clip_format.h"
#include "game/sound/sound_file.h"
#include "platform/audio/riff_wave.h"
#include "platform/keyboard/virtual_keys.h"
#include "platform/registry.h"
#include "platform/speech/sim_speech_channel.h"
#include "platform/speech/speech_wire.h"
#include "platform/web/curl_web_client.h"
#include "tests/support/lobby_server.h"
#include "tests/support/sim_platform.h"
#include "tests/support/two_games.h"

namespace {

using namespace platform::vk;
using testing_support::LinkedGame;

constexpr uint32_t kClipMs = 100;

class LobbyScreenTest : public testing_support::TwoGamesTest {
 protected:
  void SetUp() override {
    ASSERT_FALSE(server.BaseAddress().empty()) << "courtwise-server did not start";
    platform::Registry().web = &web;
    Prepare(gameA, "ann7", "Ann", "Lee");
    Prepare(gameB, "bob8", "Bob", "Ray");
  }

  static void WriteClip(LinkedGame& game, const std::string& name) {
    const std::filesystem::path path = SoundFilePath(*game.ctx, name);
    std::filesystem::create_directories(path.parent_path());
    const auto bytes = clip::BuildClipFile(testing_support::PcmFormat(22050, 1),
                                           testing_support::ToneSamples(22050, 1, kClipMs));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  static void WriteWave(LinkedGame& game, const std::string& path) {
    const auto bytes = platform::BuildRiffWave(testing_support::PcmFormat(22050, 1),
                                               testing_support::ToneSamples(22050, 1, kClipMs));
    std::filesystem::create_directories((game.folder / path).parent_path());
    std::ofstream(game.folder / path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }

  void Prepare(LinkedGame& game, const std::string& login, const std::string& first,
               const std::string& last) {
    ASSERT_TRUE(game.audio.Open());
    for (std::string_view name : kLobbyClipNames) WriteClip(game, std::string(name));
    for (std::string_view name : kMainMenuClipNames) WriteClip(game, std::string(name));
    for (const std::string& name : kScoreClipNames) WriteClip(game, name);
    for (size_t i = 0; i < kPartnerClipCount; ++i) WriteClip(game, std::string(PartnerClipName(i)));
    WriteClip(game, "game\\say_game_over.vgz");  // how a match left early ends
    WriteClip(game, std::string(kConnectionCheckClip));
    WriteWave(game, "level3/new_list.wav");
    WriteWave(game, "level3/reminder.wav");
    GameContext& ctx = *game.ctx;
    ASSERT_TRUE(LoadMainMenuBank(ctx));
    ASSERT_TRUE(LoadScoreClips(ctx));
    ctx.PlayerLogin = ctx.PlayerIdentifier = login;
    ctx.PlayerFirstName = first;
    ctx.PlayerLastName = last;
    ctx.ServerAddress = server.BaseAddress();
    WirePartnerLink(ctx);
    ctx.GameState = StateMainMenu;
    ctx.MainMenuCursor = MainMenuPartner;
    ctx.TimerActive = 0;  // as the main menu leaves it once its hint has ended
  }

  static void Press(LinkedGame& game, uint32_t key) { DispatchKey(*game.ctx, key, false, false); }

  // Virtual time for both games; each reads its sockets first.
  void Run(uint64_t milliseconds) {
    for (uint64_t t = 0; t < milliseconds; t += 50) {
      clock.Advance(50);
      for (LinkedGame* game : {&gameA, &gameB}) {
        game->Pump();
        if (game->ctx->TimerActive) DispatchTick(*game->ctx);
      }
    }
  }

  // Main menu, Enter on the partner item, Y: the lobby, its key help heard.
  void EnterLobby(LinkedGame& game) {
    Press(game, kEnter);
    ASSERT_EQ(game.ctx->GameState, StateConnectionCheck);
    Press(game, 'Y');
    ASSERT_EQ(game.ctx->GameState, StateLobby);
  }

  static std::vector<std::string> Heard(const LinkedGame& game) { return game.audio.PlayedNames(); }
  static void Forget(LinkedGame& game) { game.audio.ClearCalls(); }
  static bool Sounding(LinkedGame& game, std::string_view name) {
    for (const auto& clip : game.audio.NowPlaying())
      if (clip.name == name) return true;
    return false;
  }
  // The clip names heard since the last Forget, without the letters and the
  // numbers of a spelling and without the background music.
  static std::vector<std::string> Announcements(const LinkedGame& game) {
    std::vector<std::string> heard;
    for (const std::string& name : Heard(game))
      if (!name.starts_with("score\\") && name != "menu\\bgrn.vgz") heard.push_back(name);
    return heard;
  }

  // Both in the lobby, B's list holding A then B; B's cursor on A.
  void BothInLobbyWithBOnA() {
    ASSERT_NO_FATAL_FAILURE(EnterLobby(gameA));
    ASSERT_NO_FATAL_FAILURE(EnterLobby(gameB));
    ASSERT_EQ(gameB.ctx->PartnerCount, 2);
    Run(200);
    ASSERT_EQ(gameB.ctx->PartnerCursor, 0);
    ASSERT_EQ(gameB.ctx->PartnerList[0].Login, "ann7");
  }

  // B invites A; A hears the question and the inviter's entry.
  void BInvitesA() {
    ASSERT_NO_FATAL_FAILURE(BothInLobbyWithBOnA());
    Forget(gameA);
    Forget(gameB);
    Press(gameB, kEnter);
    ASSERT_TRUE(gameB.ctx->InvitationSent);
    ASSERT_TRUE(PumpUntil(gameA, [&] { return gameA.ctx->AnswerPending; }));
    Run(300);  // the question ends; the inviter is announced and spelled
    ASSERT_FALSE(gameA.ctx->QuestionPlaying);
  }

  // A answers Y to B's invitation: B connects and says hello, both games
  // leave the lobby for the match, and the inviter serves.
  void YesStartsTheMatch() {
    Press(gameA, 'Y');
    ASSERT_TRUE(PumpUntil(gameB, [&] { return gameB.ctx->GameState == StateMatchPartner; }));
    ASSERT_TRUE(PumpUntil(gameA, [&] { return gameA.ctx->GameState == StateMatchPartner; }));
    EXPECT_EQ(gameB.ctx->iServe, 1);
    EXPECT_EQ(gameA.ctx->iServe, 0);
    EXPECT_EQ(gameA.ctx->PartnerLogin, "bob8");
    EXPECT_EQ(gameB.ctx->PartnerLogin, "ann7");
    for (LinkedGame* game : {&gameA, &gameB}) {
      EXPECT_TRUE(game->ctx->partnerMatchRunning) << game->address;
      EXPECT_TRUE(game->ctx->Link.created) << game->address;
      for (Sound clip : game->ctx->LobbyClips) EXPECT_FALSE(clip) << game->address;
    }
  }

  testing_support::LobbyServer server;
  platform::CurlWebClient web{1000, 2000};
};

TEST_F(LobbyScreenTest, ThePartnerItemAsksFirstAndTheAnswerDecides) {
  LinkedGame& game = gameA;
  Press(game, kEnter);
  EXPECT_EQ(game.ctx->GameState, StateConnectionCheck);
  EXPECT_EQ(Heard(game).back(), "game\\check_connected.vgz");
  EXPECT_FALSE(Sounding(game, "menu\\bgrn.vgz"));  // the menu's music stops
  for (uint32_t key : {uint32_t(kEnter), uint32_t(kUp), uint32_t(kSpace), uint32_t('A')})
    Press(game, key);
  EXPECT_EQ(game.ctx->GameState, StateConnectionCheck);
  for (uint32_t leave : {uint32_t('N'), uint32_t(kEscape)}) {
    Forget(game);
    Press(game, leave);
    EXPECT_EQ(game.ctx->GameState, StateMainMenu);
    EXPECT_EQ(Heard(game),
              (std::vector<std::string>{"menu\\bgrn.vgz", "menu\\play_with_partner.vgz"}));
    EXPECT_FALSE(game.ctx->ConnectionCheckBank[0]);
    Press(game, kEnter);
  }
}

TEST_F(LobbyScreenTest, WithoutItsClipTheCheckIsNotEnteredAndTheItemIsSaidAgain) {
  std::filesystem::remove(SoundFilePath(*gameA.ctx, std::string(kConnectionCheckClip)));
  Press(gameA, kEnter);
  EXPECT_EQ(gameA.ctx->GameState, StateMainMenu);
  EXPECT_EQ(Heard(gameA).back(), "menu\\play_with_partner.vgz");
}

TEST_F(LobbyScreenTest, YCutsTheQuestionAndTheLobbyGreetsWithTheKeyHelpThenTheEntry) {
  Press(gameA, kEnter);
  Forget(gameA);
  Press(gameA, 'Y');
  ASSERT_EQ(gameA.ctx->GameState, StateLobby);
  EXPECT_FALSE(Sounding(gameA, "game\\check_connected.vgz"));
  EXPECT_TRUE(Sounding(gameA, "menu\\bgrn.vgz"));  // the lobby's own music
  // A alone: its own entry, spelled a, n, n, 7 once the partner clip ends
  Run(1100);
  EXPECT_EQ(Heard(gameA), (std::vector<std::string>{
                              "menu\\bgrn.vgz", "level3\\keys.vgz", "level3\\partner.vgz",
                              "score\\A.vgz", "score\\N.vgz", "score\\N.vgz", "score\\7.vgz"}));
}

TEST_F(LobbyScreenTest, ArrowsBrowseAndWrapThroughTheWayBack) {
  ASSERT_NO_FATAL_FAILURE(BothInLobbyWithBOnA());
  struct Step {
    uint32_t key;
    int32_t cursor;
    const char* clip;
  };
  const Step steps[] = {{kDown, 1, "level3\\partner.vgz"},
                        {kDown, 2, "level3\\return.vgz"},
                        {kDown, 0, "level3\\partner.vgz"},
                        {kUp, 2, "level3\\return.vgz"},
                        {kUp, 1, "level3\\partner.vgz"}};
  for (const Step& step : steps) {
    Forget(gameB);
    Press(gameB, step.key);
    EXPECT_EQ(gameB.ctx->PartnerCursor, step.cursor);
    EXPECT_EQ(Heard(gameB), std::vector<std::string>{step.clip}) << step.cursor;
  }
  Forget(gameB);
  Run(1000);  // bob8 spelled on entry 1
  EXPECT_EQ(Heard(gameB), (std::vector<std::string>{"score\\B.vgz", "score\\O.vgz", "score\\B.vgz",
                                                    "score\\8.vgz"}));
}

TEST_F(LobbyScreenTest, AnArrowDuringTheKeyHelpCutsItAndMovesAtOnce) {
  ASSERT_NO_FATAL_FAILURE(EnterLobby(gameA));
  ASSERT_EQ(gameA.ctx->PartnerCursor, -1);
  Press(gameA, kUp);
  EXPECT_EQ(gameA.ctx->PartnerCursor, gameA.ctx->PartnerCount);
  EXPECT_FALSE(Sounding(gameA, "level3\\keys.vgz"));
  EXPECT_EQ(Announcements(gameA).back(), "level3\\return.vgz");
  Press(gameA, kEnter);  // Enter on the way back leaves
  EXPECT_EQ(gameA.ctx->GameState, StateMainMenu);
  EXPECT_EQ(Heard(gameA).back(), "menu\\play_with_partner.vgz");
  EXPECT_FALSE(gameA.ctx->LobbyClips[LobbyMusic]);
}

TEST_F(LobbyScreenTest, SpaceSpeaksLoginAndNamesThroughTheSpeechServerButNotTheWayBack) {
  platform::SimSpeechChannel speech(clock);
  platform::Registry().speech = &speech;
  ASSERT_NO_FATAL_FAILURE(EnterLobby(gameA));
  ASSERT_EQ(speech.Started().size(), 1u);
  gameA.ctx->SpeechWindow = platform::SimSpeechChannel::kServerAddress;  // the server is ready
  Run(150);
  Press(gameA, kSpace);
  const auto& requests = speech.Requests();
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().text, "ann7, Ann Lee");
  EXPECT_EQ(requests.back().code, platform::speech::kSpeak);
  EXPECT_TRUE(requests[requests.size() - 2].waited);  // the speech was cut first
  const size_t before = requests.size();
  Press(gameA, kDown);  // the way back
  const size_t afterMove = speech.Requests().size();
  Press(gameA, kSpace);
  EXPECT_EQ(speech.Requests().size(), afterMove);
  EXPECT_GT(afterMove, before);  // moving cut the speech
  Press(gameA, kEscape);
  platform::Registry().speech = nullptr;
}

TEST_F(LobbyScreenTest, TheListIsRefreshedEvery901TicksAndByF3) {
  ASSERT_NO_FATAL_FAILURE(EnterLobby(gameA));
  Run(1500);
  ASSERT_NO_FATAL_FAILURE(EnterLobby(gameB));
  Forget(gameA);
  // 901 ticks of A's lobby: the list has grown, so the new-list sound plays
  const uint32_t ticksSoFar = gameA.ctx->RefreshTicks;
  Run(50 * (kRefreshAfterTicks - ticksSoFar));
  EXPECT_EQ(gameA.ctx->PartnerCount, 1);
  Run(50);
  EXPECT_EQ(gameA.ctx->PartnerCount, 2);
  auto heard = Heard(gameA);
  ASSERT_GE(heard.size(), 2u);
  EXPECT_TRUE(heard[0].ends_with("level3/new_list.wav"));
  EXPECT_EQ(heard[1], "level3\\keys.vgz");
  EXPECT_EQ(gameA.ctx->PartnerCursor, -1);
  // F3 at once; the list stayed as long, so no new-list sound
  Forget(gameA);
  Press(gameA, kF3);
  EXPECT_EQ(Heard(gameA), std::vector<std::string>{"level3\\keys.vgz"});
}

TEST_F(LobbyScreenTest, InvitedPlayerHearsTheQuestionAndYesTakesBothGamesOn) {
  ASSERT_NO_FATAL_FAILURE(BInvitesA());
  EXPECT_EQ(Heard(gameB), std::vector<std::string>{"level3\\wait_answer.vgz"});
  EXPECT_EQ(gameB.ctx->PartnerList[0].Login, "bob8");
  EXPECT_EQ(gameB.ctx->PartnerList[0].LastName, "ann7");
  EXPECT_EQ(gameB.ctx->PartnerList[0].Address, gameA.address);
  const auto heardA = Announcements(gameA);
  ASSERT_GE(heardA.size(), 2u);
  EXPECT_EQ(heardA[heardA.size() - 2], "level3\\question.vgz");
  EXPECT_EQ(heardA.back(), "level3\\partner.vgz");  // then "bob8" spelled
  EXPECT_EQ(gameA.ctx->PartnerList[0].Login, "bob8");
  EXPECT_EQ(gameA.ctx->PartnerList[0].FirstName, "Bob");
  // while waiting, Enter, Space and the arrows only repeat the waiting clip; F3 is silent
  for (uint32_t key : {uint32_t(kEnter), uint32_t(kSpace), uint32_t(kUp), uint32_t(kDown)}) {
    Forget(gameB);
    Press(gameB, key);
    EXPECT_EQ(Heard(gameB), std::vector<std::string>{"level3\\wait_answer.vgz"});
  }
  Forget(gameB);
  Press(gameB, kF3);
  EXPECT_TRUE(Heard(gameB).empty());
  // the invited player's arrows ask the question again
  Forget(gameA);
  Press(gameA, kDown);
  EXPECT_EQ(Heard(gameA), std::vector<std::string>{"level3\\question.vgz"});
  Run(200);
  ASSERT_NO_FATAL_FAILURE(YesStartsTheMatch());
}

// Either player's Escape ends the match on both games: the one who stays
// hears the lost-connection clip; both end in the main menu without a link.
TEST_F(LobbyScreenTest, EscapeInTheMatchEndsItOnBothGames) {
  for (bool inviterLeaves : {true, false}) {
    SCOPED_TRACE(inviterLeaves ? "the inviter leaves" : "the invited player leaves");
    gameA.ctx->MainMenuCursor = gameB.ctx->MainMenuCursor = MainMenuPartner;
    ASSERT_NO_FATAL_FAILURE(BInvitesA());
    ASSERT_NO_FATAL_FAILURE(YesStartsTheMatch());
    LinkedGame& leaver = inviterLeaves ? gameB : gameA;
    LinkedGame& stayer = inviterLeaves ? gameA : gameB;
    Forget(stayer);
    Press(leaver, kEscape);
    EXPECT_NE(leaver.ctx->GameState, StateMatchPartner);
    EXPECT_FALSE(leaver.ctx->Link.created);
    const std::string lost(PartnerClipName(clip_index::kLostConnection));
    ASSERT_TRUE(PumpUntil(stayer, [&] { return Sounding(stayer, lost); }));
    EXPECT_EQ(stayer.ctx->GameState, StateMatchPartner);
    EXPECT_FALSE(stayer.ctx->Link.created);
    Run(3000);  // the clip, the ending and the final score run out
    for (LinkedGame* game : {&gameA, &gameB}) {
      EXPECT_EQ(game->ctx->GameState, StateMainMenu) << game->address;
      EXPECT_FALSE(game->ctx->partnerMatchRunning) << game->address;
    }
  }
}

// A game whose match clips are incomplete cannot start the match: it goes
// back to the main menu and tells the inviter, who is already in the match
// and hears the lost-connection clip before its match ends too.
TEST_F(LobbyScreenTest, AMatchThatCannotStartSendsBothGamesToTheMainMenu) {
  const std::string lost(PartnerClipName(clip_index::kLostConnection));
  std::filesystem::remove(SoundFilePath(*gameA.ctx, lost));
  ASSERT_NO_FATAL_FAILURE(BInvitesA());
  Press(gameA, 'Y');
  ASSERT_TRUE(PumpUntil(gameB, [&] { return gameB.ctx->GameState == StateMatchPartner; }));
  ASSERT_TRUE(PumpUntil(gameA, [&] { return gameA.ctx->GameState == StateMainMenu; }));
  ASSERT_TRUE(PumpUntil(gameB, [&] { return Sounding(gameB, lost); }));
  Run(3000);  // the clip, the ending and the final score run out
  for (LinkedGame* game : {&gameA, &gameB}) {
    EXPECT_EQ(game->ctx->GameState, StateMainMenu) << game->address;
    EXPECT_FALSE(game->ctx->partnerMatchRunning) << game->address;
    EXPECT_FALSE(game->ctx->LobbyClips[LobbyMusic]) << game->address;
    EXPECT_FALSE(game->ctx->Link.created) << game->address;
  }
}

TEST_F(LobbyScreenTest, NoSendsTheInviterBackToTheMainMenu) {
  ASSERT_NO_FATAL_FAILURE(BInvitesA());
  Press(gameA, 'N');
  EXPECT_EQ(gameA.ctx->GameState, StateMainMenu);
  ASSERT_TRUE(PumpUntil(gameB, [&] { return gameB.ctx->GameState == StateMainMenu; }));
  const auto heard = Heard(gameB);
  EXPECT_NE(std::find(heard.begin(), heard.end(), "level3\\no.vgz"), heard.end());
}

TEST_F(LobbyScreenTest, EscapeOnEitherSideSendsTheOtherToTheMainMenu) {
  ASSERT_NO_FATAL_FAILURE(BInvitesA());
  Press(gameB, kEscape);  // the inviter leaves before the answer
  EXPECT_EQ(gameB.ctx->GameState, StateMainMenu);
  ASSERT_TRUE(PumpUntil(gameA, [&] { return gameA.ctx->GameState == StateMainMenu; }));

  gameA.ctx->MainMenuCursor = gameB.ctx->MainMenuCursor = MainMenuPartner;
  ASSERT_NO_FATAL_FAILURE(BInvitesA());
  Press(gameA, kEscape);  // the invited player leaves
  EXPECT_EQ(gameA.ctx->GameState, StateMainMenu);
  ASSERT_TRUE(PumpUntil(gameB, [&] { return gameB.ctx->GameState == StateMainMenu; }));
}

TEST_F(LobbyScreenTest, AfterTheNoEveryKeyWaitsUntilTheClipHasEnded) {
  ASSERT_NO_FATAL_FAILURE(BInvitesA());
  // a "2" whose channel stays open: what a game that answers and stays sends
  ASSERT_TRUE(ChannelSend(*gameA.ctx, kInvitationChannel, "2"));
  ASSERT_TRUE(PumpUntil(gameB, [&] { return gameB.ctx->Declined; }));
  Forget(gameB);
  for (uint32_t key : {uint32_t(kEscape), uint32_t(kEnter), uint32_t(kDown)}) Press(gameB, key);
  EXPECT_TRUE(Heard(gameB).empty());
  EXPECT_EQ(gameB.ctx->GameState, StateLobby);
  clock.Advance(kClipMs);
  DispatchTick(*gameB.ctx);
  EXPECT_EQ(gameB.ctx->GameState, StateMainMenu);
}

TEST_F(LobbyScreenTest, AnInviterThatCannotBeReachedEndsWithTheConnectionClip) {
  ASSERT_NO_FATAL_FAILURE(BothInLobbyWithBOnA());
  gameA.ctx->LinkRoutes.LobbyRemove = nullptr;  // the server still lists A
  NetworkTeardown(*gameA.ctx);                  // but its listeners are gone
  Forget(gameB);
  Press(gameB, kEnter);
  EXPECT_EQ(Announcements(gameB).at(0), "level3\\cant_connect_to_partner.vgz");
  EXPECT_EQ(gameB.ctx->GameState, StateMainMenu);
}

TEST_F(LobbyScreenTest, WithoutTheServerYLeadsToTheUrlClipAndTheMainMenu) {
  gameA.ctx->ServerAddress = "http://127.0.0.1:1";
  Press(gameA, kEnter);
  Forget(gameA);
  Press(gameA, 'Y');
  EXPECT_EQ(gameA.ctx->GameState, StateMainMenu);
  EXPECT_EQ(Announcements(gameA),
            (std::vector<std::string>{"level3\\not_url.vgz", "menu\\play_with_partner.vgz",
                                      "menu\\play_with_partner.vgz"}));
  EXPECT_FALSE(gameA.ctx->Link.created);
}

TEST_F(LobbyScreenTest, APortHeldByAnotherProgramLeavesNoLobbyClip) {
  const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
  // The matches of earlier tests may leave the port in TIME_WAIT; a
  // listener still holds it against the game's own SO_REUSEADDR.
  const int on = 1;
  ::setsockopt(holder, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(kFirstLinkPort + 4);
  ::inet_pton(AF_INET, gameA.address.c_str(), &address.sin_addr);
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(holder, 1), 0);
  Press(gameA, kEnter);
  Forget(gameA);
  Press(gameA, 'Y');
  ::close(holder);
  EXPECT_EQ(gameA.ctx->GameState, StateMainMenu);
  EXPECT_EQ(Announcements(gameA), std::vector<std::string>{"menu\\play_with_partner.vgz"});
}

}  // namespace
