#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

#include "game/context/game_context.h"
#include "game/shell/state_machine.h"
#include "tests/match/partner_fixture.h"

namespace partner_test {
namespace {

using platform::SimAudioDevice;
using testing_support::LinkedGame;

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

// Clips that speak to the player; a considerate player waits for them to end.
bool IsVoice(const std::string& name) {
  static const std::vector<std::string> quiet = {"level1\\bgrn.vgz", "level1\\run.vgz",
                                                 "level1\\ball.vgz"};
  if (std::find(quiet.begin(), quiet.end(), name) != quiet.end()) return false;
  return !StartsWith(name, "level1\\apl");
}

// How a player meets a ball coming: runs until it sounds straight ahead and
// strikes then, or strikes at once, straight ahead or not (and, missing
// three times, loses the point quickly).
enum class Style { Runner, Hasty };

// A player who knows the match only by what the game plays: the serve and
// crowd clips, the ball's pan and loudness, the own fall. Never a field of
// the game.
class BlindPlayer {
 public:
  BlindPlayer(LinkedGame& game, Style style) : game_(game), style_(style) {}

  void Listen() {
    for (const SimAudioDevice::Call& call : game_.audio.Calls()) {
      if (call.op != SimAudioDevice::Op::Play) continue;
      const std::string& name = call.name;
      if (name == "level1\\serv1.vgz") myServe_ = toServe_ = true;
      if (name == "level2\\serv2.vgz") myServe_ = toServe_ = false;
      if (name == "level1\\miss.vgz" || name == "level1\\success.vgz") toServe_ = myServe_;
      if (name == "level1\\new_ball.vgz") toServe_ = false;
      if (name == "level1\\fall.vgz" && call.volume == 0) fallen_ = true;  // not the partner's
      if (name == "level1\\up.vgz" && call.volume == 0) fallen_ = false;
      if (name == "level1\\side1.vgz") LetGo();
      if (StartsWith(name, "game\\victory")) ending_ = name;
    }
    game_.audio.ClearCalls();
  }

  void React() {
    if (fallen_) {
      Press(38);  // Up
      return;
    }
    const std::optional<SimAudioDevice::ClipState> ball = NearestBall();
    // The ball moves every other tick: louder means coming, quieter going,
    // and between two steps it is still doing what it did.
    if (!ball) {
      coming_ = false;
    } else if (lastVolume_ && ball->volume != *lastVolume_) {
      coming_ = ball->volume > *lastVolume_;
    }
    lastVolume_ = ball ? std::optional<int32_t>(ball->volume) : std::nullopt;
    const bool coming = coming_;
    // A ball that fades away is no reason to wait with the serve.
    if (!coming) {
      LetGo();
      if (toServe_ && !SomeoneSpeaks()) Press(13);  // Enter
      return;
    }
    if (style_ == Style::Hasty || (ball->pan > -600 && ball->pan < 600)) {
      LetGo();
      Press(32);  // Space
      ++strokes_;
      return;
    }
    const uint32_t way = ball->pan < 0 ? 37 : 39;
    if (held_ == way && !game_.audio.IsSounding("level1\\run.vgz")) LetGo();
    Hold(way);
  }

  const std::string& ending() const { return ending_; }
  int strokes() const { return strokes_; }

 private:
  void Press(uint32_t key) { DispatchKey(*game_.ctx, key, false, false); }

  void Hold(uint32_t key) {
    if (held_ == key) return;
    LetGo();
    Press(key);
    held_ = key;
  }

  void LetGo() {
    if (held_ != 0) DispatchKeyUp(*game_.ctx, held_);
    held_ = 0;
  }

  std::optional<SimAudioDevice::ClipState> NearestBall() {
    std::optional<SimAudioDevice::ClipState> nearest;
    for (const auto& clip : game_.audio.NowPlaying()) {
      if (clip.name != "level1\\ball.vgz") continue;
      if (!nearest || clip.volume > nearest->volume) nearest = clip;
    }
    return nearest;
  }

  bool SomeoneSpeaks() {
    for (const auto& clip : game_.audio.NowPlaying()) {
      if (IsVoice(clip.name)) return true;
    }
    return false;
  }

  LinkedGame& game_;
  Style style_;
  uint32_t held_ = 0;
  bool myServe_ = false;
  bool toServe_ = false;
  bool fallen_ = false;
  std::optional<int32_t> lastVolume_;
  bool coming_ = false;
  std::string ending_;
  int strokes_ = 0;
};

std::string ReadAll(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// The number in field `n` (1-based) of a record.
int FieldOf(const std::string& record, size_t n) {
  return std::atoi(record.substr((n - 1) * 10, 10).c_str());
}

class PartnerBlindPlayersTest : public PartnerMatchTest {};

TEST_F(PartnerBlindPlayersTest, TwoPlayersPlayAWholeMatchByEarToTheSameEnd) {
  ASSERT_NO_FATAL_FAILURE(StartMatch());
  BlindPlayer runner(gameA, Style::Runner);
  BlindPlayer hasty(gameB, Style::Hasty);

  const auto playing = [](const LinkedGame& game) {
    return game.ctx->GameState == StateMatchPartner;
  };
  constexpr int kMaxTicks = 400'000;
  int ticks = 0;
  for (; ticks < kMaxTicks && (playing(gameA) || playing(gameB)); ++ticks) {
    clock.Advance(50);
    for (auto [game, player] : {std::pair{&gameA, &runner}, std::pair{&gameB, &hasty}}) {
      if (!playing(*game)) continue;
      game->Pump();
      if (game->ctx->TimerActive) DispatchTick(*game->ctx);
      player->Listen();
      if (playing(*game)) player->React();
    }
  }
  ASSERT_LT(ticks, kMaxTicks) << "the match never ended";
  RecordProperty("matchTicks", ticks);
  EXPECT_GT(runner.strokes(), 0);

  const MatchScore& a = gameA.ctx->Match;
  const MatchScore& b = gameB.ctx->Match;
  EXPECT_EQ(a.setsPlayed, 3);
  EXPECT_EQ(b.setsPlayed, 3);
  EXPECT_EQ(a.playerSets, b.opponentSets);
  EXPECT_EQ(a.opponentSets, b.playerSets);
  EXPECT_EQ(a.playerSets + a.opponentSets, 3);
  LinkedGame& winner = a.playerSets > a.opponentSets ? gameA : gameB;
  LinkedGame& loser = &winner == &gameA ? gameB : gameA;
  const BlindPlayer& winnerEar = &winner == &gameA ? runner : hasty;
  const BlindPlayer& loserEar = &winner == &gameA ? hasty : runner;
  EXPECT_EQ(winner.ctx->EndingKind, 20u);
  EXPECT_EQ(loser.ctx->EndingKind, 40u);
  EXPECT_EQ(winnerEar.ending(), "game\\victory1.vgz");
  EXPECT_EQ(loserEar.ending(), "game\\victory3.vgz");
  EXPECT_EQ(winner.ctx->Score, uint32_t(winner.ctx->Match.playerSets));
  EXPECT_EQ(winner.ctx->OnlineScore, winner.ctx->Score);

  const std::string recordA = ReadAll(RecordPath(gameA));
  const std::string recordB = ReadAll(RecordPath(gameB));
  ASSERT_EQ(recordA.size(), 170u);
  ASSERT_EQ(recordB.size(), 170u);
  EXPECT_EQ(FieldOf(recordA, 5), 3) << "three sets played";
  EXPECT_EQ(FieldOf(recordB, 5), 3);
  EXPECT_EQ(FieldOf(recordA, 13), a.playerSets);
  EXPECT_EQ(FieldOf(recordA, 14), a.opponentSets);
  EXPECT_EQ(FieldOf(recordB, 13), FieldOf(recordA, 14));
  EXPECT_EQ(FieldOf(recordB, 14), FieldOf(recordA, 13));
}

}  // namespace
}  // namespace partner_test
