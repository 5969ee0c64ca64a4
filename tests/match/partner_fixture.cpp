/*
 * Builds the two games for the partner tests: each gets a folder of generated tone clips, a login,
 * the real link wiring and two test routes, and StartMatch then runs the invitation and hello
 * until both games are in the match. Tick advances the shared clock and, for each game in turn,
 * pumps its socket and then fires its timer. TickOnly and Deliver touch one game only, which lets
 * a test hold messages back from one side. Mark and PlayedSince read the simulated audio device's
 * call log, and received score messages are logged per game in a static map.
 */
#include "tests/match/partner_fixture.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>

#include "game/match/match_clips.h"
#include "game/match/partner_messages.h"
#include "game/match/partner_record.h"
#include "game/partner/partner_link.h"
#include "game/screens/help.h"
#include "game/shell/partner_wiring.h"
#include "game/shell/state_machine.h"
#include "game/sound/clip_format.h"
#include "game/sound/sound_file.h"
#include "tests/support/sim_platform.h"

namespace partner_test {

using testing_support::LinkedGame;

namespace {

// Function-local static so that captureless routes can reach it; it is keyed by the game context's
// address, and its entries outlive each test until PrepareGame clears them.
std::map<const GameContext*, std::vector<std::string>>& Scores() {
  static std::map<const GameContext*, std::vector<std::string>> scores;
  return scores;
}

// Applause clips last 1500 ms, the background, run, pause and ball-slot clips 500 ms, and every
// other partner clip kVoiceMs, so a wait for a speaking clip to end is 200 ms, four 50 ms ticks.
uint32_t ClipLengthMs(size_t index) {
  namespace ci = clip_index;
  if (index >= ci::kApplauseFirst && index < ci::kApplauseFirst + ci::kApplauseCount) return 1500;
  if (index == ci::kBackground || index == ci::kRun || index == ci::kPause ||
      (index >= ci::kBallFirst && index < ci::kBallFirst + kBallSlotCount)) {
    return 500;
  }
  return kVoiceMs;
}

void WriteClipInto(GameContext& ctx, const std::string& name, uint32_t milliseconds) {
  // A mono 22050 Hz tone of the given length, written where the game resolves that name after its
  // folders are created; an existing file is overwritten.
  const auto format = testing_support::PcmFormat(22050, 1);
  const auto bytes =
      clip::BuildClipFile(format, testing_support::ToneSamples(22050, 1, milliseconds));
  const std::filesystem::path path = SoundFilePath(ctx, name);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void PrepareGame(LinkedGame& game, const std::string& login) {
  GameContext& ctx = *game.ctx;
  for (size_t i = 0; i < kPartnerClipCount; ++i) {
    WriteClipInto(ctx, std::string(PartnerClipName(i)), ClipLengthMs(i));
  }
  for (const char* ending : {"game\\victory1.vgz", "game\\victory2.vgz", "game\\victory3.vgz",
                             "game\\say_game_over.vgz"}) {
    WriteClipInto(ctx, ending, 300);
  }
  ctx.GameState = StateMatchPartner;
  for (const std::string& name : HelpClipNames(ctx, HelpPartnerMatch)) {
    WriteClipInto(ctx, name, kVoiceMs);
  }
  ASSERT_TRUE(game.audio.Open());
  ctx.PlayerLogin = login;
  // The two routes below are assigned after WirePartnerLink, so they are the ones in place
  // whatever the wiring set for them.
  WirePartnerLink(ctx);
  // The lobby's part: the hello starts the match through the state machine.
  ctx.LinkRoutes.StartPartnerMatch = [](GameContext& c) {
    c.GameState = StateMatchPartner;
    // If the match screen cannot be entered, the game falls back to the lobby state and the route
    // reports false.
    if (EnterStateScreen(c)) return true;
    c.GameState = StateLobby;
    return false;
  };
  ctx.LinkRoutes.ReceiveScore = [](GameContext& c, std::string_view text) {
    // Each text is logged before the real ReceiveScore sees it, so messages that it refuses are
    // logged too.
    Scores()[&c].emplace_back(text);
    ReceiveScore(c, text);
  };
  // Clears this context's log, since a new test's context may sit at an address an earlier test
  // used.
  Scores()[&ctx].clear();
}

}  // namespace

void PartnerMatchTest::SetUp() {
  // A fixed seed makes any use of std::rand repeat from run to run.
  std::srand(7);
  ASSERT_NO_FATAL_FAILURE(PrepareGame(gameA, "ann"));
  ASSERT_NO_FATAL_FAILURE(PrepareGame(gameB, "bob"));
}

void PartnerMatchTest::StartMatch() {
  ASSERT_NO_FATAL_FAILURE(OpenBothLinks());
  ASSERT_TRUE(SendInvitation(*gameA.ctx, "bob", gameB.address, "ann", "7"));
  gameA.ctx->InvitationExchanged = true;  // the lobby's, on sending
  // Only B is pumped until it has taken the invitation; only then does A connect the game channels
  // and enter the match screen.
  ASSERT_TRUE(PumpUntil(gameB, [&] { return gameB.ctx->InvitationExchanged; }));
  ASSERT_TRUE(ConnectGameChannels(*gameA.ctx, "bob", gameB.address, "ann", "7"));
  gameA.ctx->GameState = StateMatchPartner;
  ASSERT_TRUE(EnterStateScreen(*gameA.ctx));
  // B gets into the match only by reading what A sends, so it is pumped until its state changes.
  ASSERT_TRUE(PumpUntil(gameB, [&] { return gameB.ctx->GameState == StateMatchPartner; }));
  // The inviter serves first: iServe is 1 at A and 0 at B.
  ASSERT_EQ(gameB.ctx->iServe, 0);
  ASSERT_EQ(gameA.ctx->iServe, 1);
}

void PartnerMatchTest::SettleBoth() {
  // At most 100 ticks, five simulated seconds; it returns once no announcement stage is open at
  // either game and neither serve clip sounds, and otherwise gives up without failing.
  for (int i = 0; i < 100; ++i) {
    const AnnounceStage& a = gameA.ctx->AnnounceStages;
    const AnnounceStage& b = gameB.ctx->AnnounceStages;
    const bool open = a.setNumberStage || a.gameNumberStage || a.resultStage || b.setNumberStage ||
                      b.gameNumberStage || b.resultStage;
    if (!open && !gameA.audio.IsSounding("level1\\serv1.vgz") &&
        !gameB.audio.IsSounding("level2\\serv2.vgz"))
      return;
    Tick();
  }
}

void PartnerMatchTest::Press(LinkedGame& game, uint32_t key, bool repeat, bool leftSide) {
  DispatchKey(*game.ctx, key, repeat, leftSide);
}

void PartnerMatchTest::Tick(int count) {
  for (int i = 0; i < count; ++i) {
    clock.Advance(50);
    // One 50 ms clock step for both; each game pumps before its timer fires, A before B, and a
    // game whose timer is stopped is still pumped.
    for (LinkedGame* game : {&gameA, &gameB}) {
      game->Pump();
      if (game->ctx->TimerActive) DispatchTick(*game->ctx);
    }
  }
}

void PartnerMatchTest::TickOnly(LinkedGame& game, int count) {
  for (int i = 0; i < count; ++i) {
    clock.Advance(50);
    // No Pump here, so anything the partner sent stays unread until Deliver or Tick.
    if (game.ctx->TimerActive) DispatchTick(*game.ctx);
  }
}

void PartnerMatchTest::Deliver(LinkedGame& game) {
  // The sockets are real, so this waits in wall-clock time: it pumps every millisecond and stops
  // once 20 ms pass with nothing read, each arrival restarting that window.
  auto quietSince = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - quietSince < std::chrono::milliseconds(20)) {
    if (game.Pump() > 0) quietSince = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

std::vector<std::string> PartnerMatchTest::PlayedSince(const LinkedGame& game, size_t mark) const {
  // Only Play calls count; mark is an index into the device's call log as taken by Mark, so 0
  // means from the start.
  std::vector<std::string> names;
  const auto& calls = game.audio.Calls();
  for (size_t i = mark; i < calls.size(); ++i) {
    if (calls[i].op == platform::SimAudioDevice::Op::Play) names.push_back(calls[i].name);
  }
  return names;
}

bool PartnerMatchTest::Heard(const LinkedGame& game, size_t mark, const std::string& name) const {
  const std::vector<std::string> names = PlayedSince(game, mark);
  return std::find(names.begin(), names.end(), name) != names.end();
}

int PartnerMatchTest::BallSlotOf(const LinkedGame& game) const {
  // The lowest active slot index wins.
  for (size_t j = 0; j < kBallSlotCount; ++j) {
    if (game.ctx->BallSlots[j].active) return int(j);
  }
  return -1;
}

void PartnerMatchTest::SetScore(int32_t aPoints, int32_t bPoints, int32_t aGames, int32_t bGames,
                                int32_t gameNumber) {
  MatchScore& a = gameA.ctx->Match;
  MatchScore& b = gameB.ctx->Match;
  // A's view is set and mirrored into B's, so a point for A is an opponent point at B.
  a.playerPoints = b.opponentPoints = aPoints;
  a.opponentPoints = b.playerPoints = bPoints;
  a.playerGames = b.opponentGames = aGames;
  a.opponentGames = b.playerGames = bGames;
  a.gameNumber = b.gameNumber = gameNumber;
}

std::vector<std::string>& PartnerMatchTest::ScoresReceived(const LinkedGame& game) {
  // operator[] creates an empty log for a game that has received nothing yet.
  return Scores()[game.ctx.get()];
}

std::string PartnerMatchTest::RecordPath(const LinkedGame& game) const {
  return PartnerRecordPath(*game.ctx);
}

}  // namespace partner_test
