/*
 * Checks the computer match's key table row by row. Each KeyCase row names a key, a prepare
 * function that gives the key something to act on, the clip it should play and a predicate on the
 * context. PressAndCheck takes a call mark, presses the key, and counts the row as acted only if
 * the clip was heard after the mark and the predicate holds. The same rows are crossed with four
 * busy states to test which keys wait for the crowd or a result announcement, and they are pressed
 * again as auto-repeats. The remaining tests cover keys outside the table and help opened over a
 * pause.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>

#include "game/match/computer_match.h"
#include "game/match/match_score.h"
#include "game/screens/help.h"
#include "game/screens/score_announcer.h"
#include "game/context/game_context.h"
#include "game/shell/keyboard_input.h"
#include "tests/match/match_fixture.h"

namespace match_test {
namespace {

// Keys the match maps onto the stroke keys.
constexpr uint32_t kPageDown = 34;
// End is also a stroke key, playing the same clip as Space.
constexpr uint32_t kEnd = 35;
// Delete strikes like Control.
constexpr uint32_t kDelete = 46;

// One row of the match's key table: the key, what it needs to have something
// to do, whether the crowd or a result announcement holds it back, whether an
// auto-repeated press counts, and what it does.
struct KeyCase {
  // Used as the gtest case name, so it must be unique and contain only letters.
  const char* name;
  uint32_t key;
  // Passed to Press; only the Shift, Control and PageDown rows set it.
  bool leftSide;
  void (*prepare)(GameContext&);
  bool waitsWhileBusy;
  bool actsOnRepeat;
  // The clip the key plays, or nothing.
  const char* clip;
  // Judges the key's effect on the context; a row passes only if this and the clip check both
  // hold.
  bool (*acted)(const GameContext&);
};

// Lets gtest print a row by its name instead of dumping its bytes.
void PrintTo(const KeyCase& keyCase, std::ostream* out) {
  *out << keyCase.name;
}

void Nothing(GameContext&) {}
// Puts a ball in slot 5, centred at pan 0, so the stroke rows have something to hit.
void BallStraightAhead(GameContext& ctx) {
  ctx.ballLimit = 0;
  ctx.opponentStamina = 100;
  ctx.BallSlots[5].active = true;
  ctx.BallSlots[5].pan = 0;
  ctx.BallSlots[5].volume = -1500;
}
// Makes games and sets differ, so each Shift side is told apart by the number it says: left gives
// level1\3.vgz (games), right gives level1\1.vgz (sets).
void GamesAndSetsDiffer(GameContext& ctx) {
  ctx.Match.playerGames = 3;
  ctx.Match.playerSets = 1;
}
// From speed 3, PageUp should reach 4 and say score\4, and Home should reach 2 and say score\2.
void MidSpeed(GameContext& ctx) {
  ctx.ballSpeed = 3;
}
void HasFallen(GameContext& ctx) {
  ctx.fallen = true;
}
// From -500, U should bring the background to -400.
void QuietBackground(GameContext& ctx) {
  ctx.BackgroundVolume = -500;
}

// A stroke counts as landing when slot 5 has been emptied.
bool BallStruck(const GameContext& ctx) {
  return !ctx.BallSlots[5].active;
}
// Enter counts as a serve when ballLimit is zero after the press.
bool Served(const GameContext& ctx) {
  return ctx.ballLimit == 0;
}
// Rows whose only effect is a spoken clip are judged by that clip alone.
bool NoStateChange(const GameContext&) {
  return true;
}

// Enter and the six stroke rows are the only ones with actsOnRepeat false.
const KeyCase kKeyCases[] = {
    {"Escape", kEscape, false, Nothing, false, true, "game\\say_game_over.vgz",
     [](const GameContext& ctx) { return ctx.GameState == StateGameOver; }},
    {"Tab", kTab, false, Nothing, true, true, "level1\\0.vgz", NoStateChange},
    {"Enter", kEnter, false, Nothing, false, false, "level1\\new_ball.vgz", Served},
    {"LeftShift", kShift, true, GamesAndSetsDiffer, true, true, "level1\\3.vgz", NoStateChange},
    {"RightShift", kShift, false, GamesAndSetsDiffer, true, true, "level1\\1.vgz", NoStateChange},
    {"LeftControl", kControl, true, BallStraightAhead, true, false, "level1\\blow3.vgz",
     BallStruck},
    {"RightControl", kControl, false, BallStraightAhead, true, false, "level1\\blow3.vgz",
     BallStruck},
    {"Delete", kDelete, false, BallStraightAhead, true, false, "level1\\blow3.vgz", BallStruck},
    {"PageDown", kPageDown, true, BallStraightAhead, true, false, "level1\\blow3.vgz", BallStruck},
    {"Space", kSpace, false, BallStraightAhead, true, false, "level1\\blow2.vgz", BallStruck},
    {"End", kEnd, false, BallStraightAhead, true, false, "level1\\blow2.vgz", BallStruck},
    {"PageUp", kPageUp, false, MidSpeed, false, true, "score\\4.vgz",
     [](const GameContext& ctx) { return ctx.ballSpeed == 4; }},
    {"Home", kHome, false, MidSpeed, false, true, "score\\2.vgz",
     [](const GameContext& ctx) { return ctx.ballSpeed == 2; }},
    {"Left", kLeft, false, Nothing, true, true, nullptr,
     [](const GameContext& ctx) { return ctx.runDirection == 1; }},
    {"Up", kUp, false, HasFallen, true, true, "level1\\up.vgz",
     [](const GameContext& ctx) { return !ctx.fallen; }},
    {"Right", kRight, false, Nothing, true, true, nullptr,
     [](const GameContext& ctx) { return ctx.runDirection == 2; }},
    {"Down", kDown, false, Nothing, false, true, nullptr,
     [](const GameContext& ctx) { return ctx.sprint; }},
    {"D", kD, false, Nothing, false, true, nullptr,
     [](const GameContext& ctx) { return ctx.BackgroundVolume == -100; }},
    {"E", kE, false, Nothing, false, true, nullptr,
     [](const GameContext& ctx) { return ctx.EchoDelay == 200; }},
    {"I", kI, false, Nothing, true, true, "level1\\s1.vgz", NoStateChange},
    {"P", kP, false, Nothing, false, true, nullptr,
     [](const GameContext& ctx) { return ctx.paused == 1; }},
    {"U", kU, false, QuietBackground, false, true, nullptr,
     [](const GameContext& ctx) { return ctx.BackgroundVolume == -400; }},
    {"F2", kF2, false, Nothing, false, true, "game\\save_game.vgz",
     [](const GameContext& ctx) { return ctx.EndedBySaving && ctx.GameState == StateGameOver; }},
};

// What holds the keys back: nothing, the crowd after a lost or a won point,
// or a game's result being announced.
enum class Busy { No, CrowdGroan, CrowdCheer, Result };

// Indexed by the enum's value, so the names must stay in the enum's order.
void PrintTo(Busy busy, std::ostream* out) {
  static const char* const kNames[] = {"free", "crowd groan", "crowd cheer", "result"};
  *out << kNames[int(busy)];
}

// All three flags are set on each call, so any flag left over from before is cleared; Busy::No
// clears all of them.
void MakeBusy(GameContext& ctx, Busy busy) {
  ctx.crowdMissPlaying = busy == Busy::CrowdGroan;
  ctx.crowdCheerPlaying = busy == Busy::CrowdCheer;
  ctx.AnnounceStages.resultStage = busy == Busy::Result;
}

class KeyTableTest : public MatchTest {
 protected:
  // The score clips are loaded because PageUp and Home speak through them. The opening
  // announcement is then settled so that it is not yet busy when a key is pressed.
  void SetUp() override {
    MatchTest::SetUp();
    for (const std::string& name : kScoreClipNames) WriteClip(name);
    ASSERT_TRUE(LoadScoreClips(*ctx));
    StartMatch(3);
    SettleAnnouncements();
  }

  // Presses the key of the case; true when it did what its row says.
  bool PressAndCheck(const KeyCase& c, bool repeat) {
    // Taken before the press, so that only the clips this press started are checked.
    const size_t mark = CallMark();
    Press(c.key, repeat, c.leftSide);
    // Rows with no clip skip the sound check.
    const bool heard = c.clip == nullptr || Heard(mark, c.clip);
    return heard && c.acted(*ctx);
  }
};

class KeyBusyTest : public KeyTableTest,
                    public ::testing::WithParamInterface<std::tuple<KeyCase, Busy>> {};

TEST_P(KeyBusyTest, KeyWaitsForTheCrowdAndResultOnlyWhereItsRowSaysSo) {
  const auto& [keyCase, busy] = GetParam();
  keyCase.prepare(*ctx);
  MakeBusy(*ctx, busy);
  // Example: Tab under CrowdGroan waits, so the expected value is false; Escape under Result does
  // not wait, so it is true.
  const bool expected = busy == Busy::No || !keyCase.waitsWhileBusy;
  EXPECT_EQ(PressAndCheck(keyCase, false), expected);
}

// Builds names such as "Tab_Groan"; kBusyNames must follow the enum's order.
std::string BusyCaseName(const ::testing::TestParamInfo<std::tuple<KeyCase, Busy>>& info) {
  static const char* const kBusyNames[] = {"Free", "Groan", "Cheer", "Result"};
  return std::string(std::get<0>(info.param).name) + "_" + kBusyNames[int(std::get<1>(info.param))];
}

// The 23 rows times 4 busy states give 92 cases.
INSTANTIATE_TEST_SUITE_P(Table, KeyBusyTest,
                         ::testing::Combine(::testing::ValuesIn(kKeyCases),
                                            ::testing::Values(Busy::No, Busy::CrowdGroan,
                                                              Busy::CrowdCheer, Busy::Result)),
                         BusyCaseName);

class KeyRepeatTest : public KeyTableTest, public ::testing::WithParamInterface<KeyCase> {};

// A repeated press must act exactly where the row's actsOnRepeat says.
TEST_P(KeyRepeatTest, AutoRepeatCountsExceptForServeAndStrokes) {
  GetParam().prepare(*ctx);
  EXPECT_EQ(PressAndCheck(GetParam(), true), GetParam().actsOnRepeat);
}

INSTANTIATE_TEST_SUITE_P(Table, KeyRepeatTest, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyTableTest, KeysOutsideTheTableDoNothing) {
  // A ball is put in reach, so that a key that wrongly struck would empty slot 5.
  BallStraightAhead(*ctx);
  // A letter, a digit, Insert, Backspace, F1 itself (the help comes from the
  // window's help request), F3, F4 and F10 as a plain key.
  for (uint32_t key : {65u, 49u, 45u, 8u, 112u, 114u, 115u, 121u}) {
    const size_t mark = CallMark();
    Press(key);
    EXPECT_TRUE(PlayedSince(mark).empty()) << "key " << key;
  }
  // Nothing was struck, the match is still on and its timer still runs.
  EXPECT_TRUE(ctx->BallSlots[5].active);
  EXPECT_EQ(ctx->GameState, StateMatchComputer);
  EXPECT_EQ(ctx->TimerActive, 1u);
}

// F1 reaches the match through the window's help request even while the match
// is paused; leaving the help then ends the pause as well.
TEST_F(KeyTableTest, HelpOpensOverThePauseAndItsEndResumesPlay) {
  // The help clips are written only here, so the other tests in this file run without help.
  for (const std::string& name : HelpClipNames(*ctx, HelpComputerMatch)) WriteClip(name);
  Press(kP);
  ASSERT_EQ(ctx->paused, 1);
  RaiseHelpRequest(*ctx);
  ASSERT_TRUE(ctx->MatchHelpActive);
  // The pause clip has stopped while the help speaks.
  EXPECT_FALSE(audio.IsSounding("game\\pause.vgz"));
  // Escape closes the help, and that also lifts the pause.
  Press(kEscape);
  EXPECT_FALSE(ctx->MatchHelpActive);
  EXPECT_EQ(ctx->paused, 0);
  EXPECT_EQ(ctx->TimerActive, 1u);
  EXPECT_TRUE(audio.IsSounding("level1\\bgrn.vgz"));
}

}  // namespace
}  // namespace match_test
