#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "game/screens/difficulty_menu.h"
#include "game/screens/main_menu.h"
#include "game/screens/score_announcer.h"
#include "game/context/game_context.h"
#include "tests/match/match_fixture.h"

namespace match_test {
namespace {

using platform::SimAudioDevice;

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

// Clips that speak to the player; a considerate player waits for them to end.
bool IsVoice(const std::string& name) {
  static const std::vector<std::string> quiet = {"level1\\bgrn.vgz", "level1\\run.vgz",
                                                 "level1\\ball.vgz", "menu\\bgrn.vgz"};
  if (std::find(quiet.begin(), quiet.end(), name) != quiet.end()) return false;
  return !StartsWith(name, "level1\\apl");
}

// A player who knows the game only by ear: every decision below comes from
// what the simulated sound device is playing or has just started, never from
// the game's own fields.
struct Player {
  uint32_t level;
  bool runs;  // a player who never runs strikes only what comes straight at him
};

void PrintTo(const Player& player, std::ostream* out) {
  *out << "level " << player.level << (player.runs ? ", running" : ", standing");
}

// The whole game's menus around the match: the banks startup loads, and a
// player who listens to what is played.
class MenuWalkTest : public MatchTest {
 protected:
  void SetUp() override {
    MatchTest::SetUp();
    for (std::string_view name : kMainMenuClipNames) WriteClip(std::string(name));
    for (std::string_view name : kDifficultyClipNames) WriteClip(std::string(name));
    for (const std::string& name : kScoreClipNames) WriteClip(name);
    ASSERT_TRUE(LoadMainMenuBank(*ctx));
    ASSERT_TRUE(LoadDifficultyBank(*ctx));
    ASSERT_TRUE(LoadScoreClips(*ctx));
  }

  // Everything started since the player last listened, then forgotten by the
  // device so that hours of play do not pile up.
  std::vector<std::string> Listen() {
    std::vector<std::string> started;
    for (const SimAudioDevice::Call& call : audio.Calls()) {
      if (call.op != SimAudioDevice::Op::Play) continue;
      started.push_back(call.name);
      if (StartsWith(call.name, "game\\victory")) ending_ = call.name;
      if (StartsWith(call.name, "score\\")) phrase_.push_back(call.name);
    }
    audio.ClearCalls();
    return started;
  }

  // One timer tick as the main window delivers it, then the player reacts.
  std::vector<std::string> TickAndListen() {
    Tick();
    return Listen();
  }

  // Ticks until a clip of that name starts; false if it never comes.
  bool WaitFor(const std::string& name, int maxTicks = 400) {
    for (int i = 0; i < maxTicks; ++i) {
      for (const std::string& heard : TickAndListen()) {
        if (heard == name) return true;
      }
    }
    return false;
  }

  // From the main menu's first entry to the match at `level`, as a player
  // gets there: wait for the item, then the keys.
  void ReachMatchThroughMenus(uint32_t level) {
    ctx->GameState = StateMainMenu;
    ctx->TimerActive = 1;
    EnterMainMenu(*ctx);
    ASSERT_TRUE(WaitFor("menu\\start_game.vgz"));
    Press(kEnter);
    ASSERT_EQ(ctx->GameState, StateDifficultyMenu);
    // After the hint comes the easy level; Down to the level wanted.
    ASSERT_TRUE(WaitFor(std::string(kDifficultyClipNames[1])));
    std::string heardItem(kDifficultyClipNames[1]);
    for (uint32_t i = 1; i < level; ++i) {
      Press(kDown);
      const std::vector<std::string> heard = Listen();
      ASSERT_FALSE(heard.empty());
      heardItem = heard.back();
    }
    EXPECT_EQ(heardItem, kDifficultyClipNames[level]);
    Press(kEnter);
    ASSERT_EQ(ctx->GameState, StateMatchComputer);
    EXPECT_FALSE(audio.IsSounding("menu\\bgrn.vgz"));
  }

  std::string ending_;
  std::vector<std::string> phrase_;
};

class BlindPlayerTest : public MenuWalkTest, public ::testing::WithParamInterface<Player> {
 protected:
  void Hold(uint32_t key) {
    if (held_ == key) return;
    LetGo();
    Press(key);
    held_ = key;
  }

  void LetGo() {
    if (held_ != 0) Release(held_);
    held_ = 0;
  }

  // The ball that will arrive first: the loudest one.
  std::optional<SimAudioDevice::ClipState> NearestBall() {
    std::optional<SimAudioDevice::ClipState> nearest;
    for (const auto& clip : SoundingClips("level1\\ball.vgz")) {
      if (!nearest || clip.volume > nearest->volume) nearest = clip;
    }
    return nearest;
  }

  bool SomeoneSpeaks() {
    for (const auto& clip : audio.NowPlaying()) {
      if (IsVoice(clip.name)) return true;
    }
    return false;
  }

  void React(const std::vector<std::string>& heard) {
    for (const std::string& name : heard) {
      if (name == "level1\\serv1.vgz") myServe_ = toServe_ = true;
      if (name == "level1\\serv2.vgz") myServe_ = toServe_ = false;
      if (name == "level1\\miss.vgz" || name == "level1\\success.vgz") toServe_ = myServe_;
      if (name == "level1\\new_ball.vgz") toServe_ = false;
      if (name == "level1\\fall.vgz") fallen_ = true;
      if (name == "level1\\up.vgz") fallen_ = false;
      if (name == "level1\\side1.vgz") LetGo();
      if (name == "level1\\won_set.vgz") ++wonSetCopies_;
    }
    if (fallen_) {
      Press(kUp);
      return;
    }
    const auto ball = NearestBall();
    if (!ball) {
      LetGo();
      if (toServe_ && !SomeoneSpeaks()) Press(kEnter);
      return;
    }
    if (ball->pan > -600 && ball->pan < 600) {
      LetGo();
      Press(kSpace);
      ++strokes_;
      return;
    }
    if (!GetParam().runs) return;
    const uint32_t way = ball->pan < 0 ? kLeft : kRight;
    // No footsteps: the run was stopped (side line, a busy crowd); start again.
    if (held_ == way && !audio.IsSounding("level1\\run.vgz")) LetGo();
    Hold(way);
  }

  uint32_t held_ = 0;
  bool myServe_ = true;
  bool toServe_ = false;
  bool fallen_ = false;
  int wonSetCopies_ = 0;  // each announcement is heard twice
  int strokes_ = 0;
};

TEST_P(BlindPlayerTest, PlaysAWholeMatchByEarFromTheMenusBackToThem) {
  const uint32_t level = GetParam().level;
  std::srand(2024 + level);
  ReachMatchThroughMenus(level);
  Listen();

  constexpr int kMaxTicks = 3'000'000;
  int ticks = 0;
  for (; ticks < kMaxTicks && ctx->GameState == StateMatchComputer; ++ticks) {
    const std::vector<std::string> heard = TickAndListen();
    if (ctx->GameState != StateMatchComputer) break;
    React(heard);
  }
  ASSERT_LT(ticks, kMaxTicks) << "the match never ended";
  LetGo();
  EXPECT_GT(strokes_, 0);

  // The ending clip, then the final score phrase, then the main menu.
  for (int i = 0; i < 400 && ctx->GameState != StateMainMenu; ++i) TickAndListen();
  ASSERT_EQ(ctx->GameState, StateMainMenu);

  const int32_t setsWon = ctx->Match.playerSets;
  RecordProperty("setsWon", setsWon);
  RecordProperty("strokes", strokes_);
  RecordProperty("matchTicks", ticks);
  // Every set won is announced but the one that ends the match.
  EXPECT_GE(setsWon, wonSetCopies_ / 2);
  EXPECT_LE(setsWon, wonSetCopies_ / 2 + 1);
  const bool victory = setsWon >= 2;
  EXPECT_EQ(ending_, victory ? "game\\victory1.vgz" : "game\\victory2.vgz");
  EXPECT_EQ(ctx->EndingKind, victory ? 20u : 30u);
  EXPECT_EQ(ctx->Score, victory ? uint32_t(setsWon) : 0u);
  const std::string number = "score\\" + std::to_string(ctx->Score) + ".vgz";
  EXPECT_EQ(phrase_, (std::vector<std::string>{"score\\say_final_score.vgz", number,
                                               "score\\say_points.vgz"}));
}

INSTANTIATE_TEST_SUITE_P(Levels, BlindPlayerTest,
                         ::testing::Values(Player{1, true}, Player{2, true}, Player{3, true},
                                           Player{4, true}, Player{5, true}, Player{3, false}),
                         [](const auto& info) {
                           return (info.param.runs ? "level" : "standingAtLevel") +
                                  std::to_string(info.param.level);
                         });

TEST_F(MenuWalkTest, SavedMatchIsResumedOnceFromTheMainMenu) {
  ReachMatchThroughMenus(2);
  ASSERT_TRUE(WaitFor("level1\\serv1.vgz"));
  Tick(10);
  Press(kEnter);  // serve
  ASSERT_TRUE(WaitFor("level1\\ball.vgz", 40));
  Press(kF2);
  ASSERT_TRUE(WaitFor("game\\save_game.vgz", 1));
  // The ending, the final score, and the main menu with its last item.
  ASSERT_TRUE(WaitFor("menu\\start_game.vgz"));
  ASSERT_EQ(ctx->GameState, StateMainMenu);
  Press(kDown);
  EXPECT_EQ(Listen().back(), "menu\\load_game.vgz");
  Press(kEnter);
  ASSERT_EQ(ctx->GameState, StateMatchComputer);
  EXPECT_EQ(ctx->Difficulty, 2u);
  EXPECT_FALSE(audio.IsSounding("menu\\bgrn.vgz"));
  EXPECT_TRUE(audio.IsSounding("level1\\bgrn.vgz"));
  const std::vector<std::string> heard = Listen();
  EXPECT_NE(std::find(heard.begin(), heard.end(), "level1\\s1.vgz"), heard.end());
  ASSERT_TRUE(WaitFor("level1\\ball.vgz"));
  EXPECT_EQ(SoundingClips("level1\\ball.vgz").size(), 1u) << "the ball in flight is back";

  // Escape ends the resumed match; the file was used up.
  Press(kEscape);
  ASSERT_TRUE(WaitFor("menu\\load_game.vgz"));
  Press(kEnter);
  EXPECT_EQ(Listen().front(), "menu\\cant_load_game.vgz");
  EXPECT_EQ(ctx->GameState, StateMainMenu);
}

}  // namespace
}  // namespace match_test
