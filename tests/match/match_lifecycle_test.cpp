/*
 * Tests the computer match's help and its startup. MatchHelpTest starts a match at difficulty 2
 * with its announcements settled, and writes the help clips only in the tests that want help to be
 * found. PressF1 stores what StartHelp returns in MatchHelpActive, as the window does. The help
 * tests check that the help freezes play and takes every key, and that an interrupted announcement
 * carries on after it. StartFailureTest makes one clip or the listener fail in turn and expects
 * StartComputerMatch to leave no buffers, no listener and nothing played.
 */
#include <gtest/gtest.h>

#include "game/match/computer_match.h"
#include "game/screens/help.h"
#include "game/context/game_context.h"
#include "tests/match/match_fixture.h"

namespace match_test {
namespace {

class MatchHelpTest : public MatchTest {
 protected:
  void SetUp() override {
    MatchTest::SetUp();
    StartMatch(2);
    SettleAnnouncements();
  }

  void WriteHelpClips() {
    for (const std::string& name : HelpClipNames(*ctx, HelpComputerMatch)) WriteClip(name);
  }

  // What the main window does with F1 in this state.
  void PressF1() { ctx->MatchHelpActive = StartHelp(*ctx); }
};

TEST_F(MatchHelpTest, HelpFreezesTheMatchAndTakesEveryKey) {
  WriteHelpClips();
  // Allows a ball in flight and puts one in slot 5, then ticks twice so that it is sounding before
  // the help opens.
  ctx->ballLimit = 0;
  PutBall(5, 0, -1200);
  Tick(2);
  ASSERT_TRUE(audio.IsSounding("level1\\ball.vgz"));
  PressF1();
  ASSERT_TRUE(ctx->MatchHelpActive);
  EXPECT_EQ(ctx->TimerActive, 0u);
  EXPECT_FALSE(audio.IsSounding("level1\\bgrn.vgz"));
  EXPECT_FALSE(audio.IsSounding("level1\\ball.vgz"));
  EXPECT_TRUE(audio.IsSounding("help\\help_arrows.vgz"));

  // Recorded so the test can show that the ticks below leave the ball where it is.
  const int32_t volume = ctx->BallSlots[5].volume;
  Press(kSpace);  // the help's key now: no stroke
  Press(kLeft);
  EXPECT_TRUE(ctx->BallSlots[5].active);
  EXPECT_EQ(ctx->runDirection, 0);
  // Ticks that still arrive do not move the rally.
  ComputerMatchTick(*ctx);
  ComputerMatchTick(*ctx);
  EXPECT_EQ(ctx->BallSlots[5].volume, volume);

  Press(kEscape);  // closes the help, not the match
  EXPECT_FALSE(ctx->MatchHelpActive);
  EXPECT_EQ(ctx->GameState, StateMatchComputer);
  EXPECT_EQ(ctx->TimerActive, 1u);
  EXPECT_TRUE(audio.IsSounding("level1\\bgrn.vgz"));
  // The ball is silent until its next update, which one rally step provides.
  RallySteps(1);
  EXPECT_TRUE(audio.IsSounding("level1\\ball.vgz")) << "the ball sounds again at its next update";
}

TEST_F(MatchHelpTest, AnnouncementInterruptedByHelpGoesOnAfterIt) {
  WriteHelpClips();
  // Tab opens the first stage of the points announcement; the help must leave that stage open.
  Press(kTab);
  ASSERT_TRUE(ctx->AnnounceStages.pointsStage1);
  PressF1();
  ASSERT_TRUE(ctx->MatchHelpActive);
  EXPECT_TRUE(ctx->AnnounceStages.pointsStage1);
  Press(kEscape);
  const size_t mark = CallMark();
  Tick();
  // One tick after the help closes, the announcement's next clip plays.
  EXPECT_TRUE(Heard(mark, "level1\\0.vgz")) << "the opponent's points follow";
}

TEST_F(MatchHelpTest, MissingHelpLeavesTheMatchRunning) {
  // No help clips were written, so StartHelp fails and the match keeps running.
  PressF1();
  EXPECT_FALSE(ctx->MatchHelpActive);
  EXPECT_EQ(ctx->TimerActive, 1u);
  EXPECT_TRUE(audio.IsSounding("level1\\bgrn.vgz"));
}

// Each loader kind and the listener: a failure anywhere leaves nothing behind.
class StartFailureTest : public MatchTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(StartFailureTest, MatchThatCannotLoadLeavesNothingAllocated) {
  const std::string refused = GetParam();
  // "listener" makes the listener fail; any other value refuses the clip of that name.
  if (refused == "listener") {
    audio.failListener = true;
  } else {
    audio.refusedNames.insert(refused);
  }
  ctx->Difficulty = 1;
  EXPECT_FALSE(StartComputerMatch(*ctx));
  EXPECT_EQ(audio.LiveBuffers(), 0u);
  EXPECT_FALSE(audio.HasListener());
  EXPECT_TRUE(audio.PlayedNames().empty());
}

// The listener, plus one clip each from the variable-rate, spatial and plain groups.
INSTANTIATE_TEST_SUITE_P(Clips, StartFailureTest,
                         ::testing::Values("listener", "level1\\bgrn.vgz", "level1\\run.vgz",
                                           "level1\\apl3.vgz", "level1\\ball.vgz",
                                           "level1\\lose_set.vgz"));

TEST_F(MatchTest, ClipSetUsesTheLoaderEachClipNeeds) {
  StartMatch(1);
  EXPECT_TRUE(audio.HasListener());
  EXPECT_EQ(audio.Clip("level1\\run.vgz")->kind, platform::BufferKind::VariableRate);
  EXPECT_EQ(audio.Clip("level1\\ball.vgz")->kind, platform::BufferKind::VariableRate);
  EXPECT_EQ(audio.Clip("level1\\apl1.vgz")->kind, platform::BufferKind::Spatial);
  EXPECT_EQ(audio.Clip("level1\\apl4.vgz")->kind, platform::BufferKind::Spatial);
  EXPECT_EQ(audio.Clip("level1\\miss.vgz")->kind, platform::BufferKind::Plain);
  EXPECT_EQ(audio.Clip("level1\\lose_set.vgz")->kind, platform::BufferKind::Plain);
  // One buffer for each of the 100 match clips.
  EXPECT_EQ(audio.LiveBuffers(), 100u);
}

}  // namespace
}  // namespace match_test
