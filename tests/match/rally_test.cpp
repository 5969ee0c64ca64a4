/*
 * Tests a rally against the computer, with ball launches and their panning, strikes, running and
 * sprinting, fatigue, lost points, crowd and applause sounds, pause, volume and speed keys, and
 * quitting. The fixture starts a match at level 1 and settles its announcements, and InPlay sets
 * the state a serve leaves with no ball in flight. Tests put balls into slots, press keys and
 * advance rally steps or ticks. Then they read the context fields and the simulated audio device's
 * calls and clip states, and they fix the random seed where launches or draws are counted.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/context/game_context.h"
#include "game/match/computer_match.h"
#include "game/match/match_score.h"
#include "game/match/opponent_crowd.h"
#include "game/screens/score_announcer.h"
#include "tests/match/match_fixture.h"

namespace match_test {
namespace {

class RallyTest : public MatchTest {
 protected:
  void SetUp() override {
    MatchTest::SetUp();
    StartMatch(1);
    SettleAnnouncements();
  }

  // In play, as after the serve; the opponent's next chance does not launch.
  void InPlay(int32_t stamina = 100) {
    // 0 is the value a serve leaves, as the Enter test shows, and -1 means waiting for the serve.
    ctx->ballLimit = 0;
    ctx->opponentStamina = stamina;
    ctx->launchCounter = 0;
    // Every slot is cleared, so only the balls a test puts are in flight.
    for (BallSlot& slot : ctx->BallSlots) slot.active = false;
  }
};

TEST_F(RallyTest, LaunchFromFarSideIsHeardAtMostSixThousandOff) {
  InPlay();
  ctx->playerX = 8000;
  LaunchBall(*ctx, LaunchWay::FromLeft);
  ASSERT_TRUE(ctx->BallSlots[0].active);
  // The ball's pan is capped at -6000 even though the player stands 8000 to the right.
  EXPECT_EQ(ctx->BallSlots[0].pan, -6000);
  EXPECT_EQ(ctx->BallSlots[0].volume, -2000);
  EXPECT_EQ(audio.Clip("level1\\blow.vgz")->volume, -1500);

  Press(kLeft);
  RallySteps(1);
  EXPECT_EQ(ctx->playerX, 7750);
  // One step left moves the player 250 and the ball's pan follows by 250, from -6000 to -5750.
  EXPECT_EQ(ctx->BallSlots[0].pan, -5750);
}

TEST_F(RallyTest, StrikeTakesTheLowestSlotWithinSixHundred) {
  InPlay();
  // Slots 5 and 6 are both within 600 of the player, the lower index 5 is taken, and slot 4 at
  // 1500 is out of reach.
  PutBall(4, -1500);
  PutBall(5, -500);
  PutBall(6, 500);
  Press(kSpace);
  EXPECT_TRUE(ctx->BallSlots[4].active);
  EXPECT_FALSE(ctx->BallSlots[5].active);
  EXPECT_TRUE(ctx->BallSlots[6].active);
  EXPECT_EQ(audio.Clip("level1\\blow2.vgz")->pan, 0);
  // A plain stroke costs the opponent one stamina and centres its next hit.
  EXPECT_EQ(ctx->opponentStamina, 99);
  EXPECT_EQ(ctx->opponentBlowPan, 0);
}

TEST_F(RallyTest, BallAtFifteenHundredCannotBeStruck) {
  InPlay();
  PutBall(4, -1500);
  const size_t mark = CallMark();
  Press(kSpace);
  EXPECT_TRUE(ctx->BallSlots[4].active);
  EXPECT_TRUE(Heard(mark, "level1\\err.vgz"));
  // A swing that finds no ball plays the error clip and counts one miss.
  EXPECT_EQ(ctx->swingMisses, 1);
}

TEST_F(RallyTest, StrokeWithoutBallInFlightOrWhileFallenOrRepeatedDoesNothing) {
  InPlay();
  size_t mark = CallMark();
  Press(kSpace);
  EXPECT_TRUE(PlayedSince(mark).empty());
  PutBall(5, 0);
  // The second argument marks the press as a repeat, which strikes nothing even with a ball in
  // reach.
  Press(kSpace, true);
  ctx->fallen = true;
  Press(kSpace);
  EXPECT_TRUE(ctx->BallSlots[5].active);
  EXPECT_TRUE(PlayedSince(mark).empty());
}

TEST_F(RallyTest, ThirdSwingAtNothingLosesThePointAndAHitResetsTheCount) {
  InPlay();
  // A ball at -5000 lies out of reach, so every Space without slot 5 filled is a miss.
  PutBall(0, -5000);
  Press(kSpace);
  Press(kSpace);
  PutBall(5, 0);
  Press(kSpace);  // a hit
  EXPECT_EQ(ctx->swingMisses, 0);
  Press(kSpace);
  Press(kSpace);
  EXPECT_EQ(ctx->Match.opponentPoints, 0);
  Press(kSpace);
  EXPECT_EQ(ctx->Match.opponentPoints, 1);
  EXPECT_EQ(ctx->swingMisses, 0);
  EXPECT_FALSE(ctx->BallSlots[0].active);
  EXPECT_TRUE(ctx->crowdMissPlaying);
}

TEST_F(RallyTest, AngledStrokeFromTheWrongHalfIsOut) {
  InPlay();
  ctx->playerX = 250;
  // The applause countdown is set so it does not run out during the stroke.
  ctx->applauseCountdown = 10;
  PutBall(5, 0);
  const size_t mark = CallMark();
  const uint64_t before = clock.NowMs();
  // Left Control is the left-side angled stroke, and from +250 the test expects it to go out.
  Press(kControl, false, true);
  EXPECT_FALSE(ctx->BallSlots[5].active);
  const std::vector<std::string> played = PlayedSince(mark);
  ASSERT_GE(played.size(), 3u);
  EXPECT_EQ(played[0], "level1\\blow3.vgz");
  EXPECT_EQ(played[1], "level1\\out.vgz");
  EXPECT_EQ(played[2], "level1\\out.vgz");
  EXPECT_EQ(ctx->Match.opponentPoints, 1);
  // Echo delay, then half a second before the point is lost; the groan waits
  // its own echo delay.
  EXPECT_GE(clock.NowMs() - before, 600u);
}

// A player position, which Control is pressed, and the opponent's next hit pan the test expects.
struct AngledCase {
  int32_t playerX;
  bool leftSide;
  int32_t blowPan;
};

class AngledInBoundsTest : public RallyTest, public ::testing::WithParamInterface<AngledCase> {};

TEST_P(AngledInBoundsTest, WearsTheOpponentByTwoAndAimsItsNextHit) {
  InPlay();
  ctx->playerX = GetParam().playerX;
  PutBall(5, 0);
  Press(kControl, false, GetParam().leftSide);
  EXPECT_EQ(ctx->Match.opponentPoints, 0);
  // An angled stroke costs two stamina, 100 to 98.
  EXPECT_EQ(ctx->opponentStamina, 98);
  EXPECT_EQ(ctx->opponentBlowPan, GetParam().blowPan);
}

// At 0 both sides are in, while at -250 only the left stroke and at +250 only the right stroke are
// in.
INSTANTIATE_TEST_SUITE_P(Strokes, AngledInBoundsTest,
                         ::testing::Values(AngledCase{0, true, 5000}, AngledCase{0, false, -5000},
                                           AngledCase{-250, true, 5000},
                                           AngledCase{250, false, -5000}));

TEST_F(RallyTest, DeletePageDownAndEndStrikeLikeControlAndSpace) {
  InPlay();
  PutBall(5, 0);
  Press(46);  // Delete: left Control
  EXPECT_EQ(ctx->opponentBlowPan, 5000);
  PutBall(5, 0);
  Press(34);  // Page Down: right Control
  EXPECT_EQ(ctx->opponentBlowPan, -5000);
  PutBall(5, 0);
  Press(35);  // End: Space
  EXPECT_EQ(ctx->opponentBlowPan, 0);
  // Two angled strokes and one plain stroke cost 2 + 2 + 1, so the stamina goes from 100 to 95.
  EXPECT_EQ(ctx->opponentStamina, 95);
}

TEST_F(RallyTest, SprintThroughTheMiddleStepsByTwoFiftyNearIt) {
  ctx->playerX = 1000;
  Press(kDown);
  Press(kLeft);
  // Holding Down sprints, the run clip plays at 27000 while sprinting and goes back to 22000 on
  // release.
  EXPECT_EQ(audio.Clip("level1\\run.vgz")->rate, 27000u);
  const size_t mark = CallMark();
  std::vector<int32_t> positions;
  for (int i = 0; i < 4; ++i) {
    RallySteps(1);
    positions.push_back(ctx->playerX);
  }
  // From 1000 the first sprint step is 500, then steps near the middle are 250 until -500 is
  // reached, and later steps are 500 again.
  EXPECT_EQ(positions, (std::vector<int32_t>{500, 250, 0, -250}));
  EXPECT_TRUE(Heard(mark, "level1\\middle.vgz"));
  RallySteps(1);
  EXPECT_EQ(ctx->playerX, -500);
  RallySteps(1);
  EXPECT_EQ(ctx->playerX, -1000);
  Release(kDown);
  EXPECT_EQ(audio.Clip("level1\\run.vgz")->rate, 22000u);
}

TEST_F(RallyTest, SprintShiftsTheBallsByFiveHundredEvenNearTheMiddle) {
  InPlay();
  PutBall(3, 1000);
  ctx->playerX = 250;
  Press(kDown);
  Press(kRight);
  RallySteps(1);
  EXPECT_EQ(ctx->playerX, 500);
  // The player moved only 250, yet the ball at 1000 shifted the full 500, to 500.
  EXPECT_EQ(ctx->BallSlots[3].pan, 500);
}

TEST_F(RallyTest, SideLineClipPlaysOnceAndIsReArmedInside) {
  ctx->playerX = -7500;
  Press(kLeft);
  size_t mark = CallMark();
  RallySteps(1);
  EXPECT_EQ(ctx->playerX, -7750);
  RallySteps(1);
  EXPECT_EQ(ctx->playerX, -8000);
  EXPECT_FALSE(Heard(mark, "level1\\side1.vgz"));
  RallySteps(1);
  // The third step meets the side line at -8000, so the player stays there, the side clip plays
  // panned fully left and running stops.
  EXPECT_EQ(ctx->playerX, -8000);
  EXPECT_TRUE(Heard(mark, "level1\\side1.vgz"));
  EXPECT_EQ(audio.Clip("level1\\side1.vgz")->pan, -10000);
  EXPECT_EQ(ctx->runDirection, 0);
  EXPECT_FALSE(audio.IsSounding("level1\\run.vgz"));

  Release(kLeft);
  Press(kLeft);
  EXPECT_EQ(ctx->runDirection, 0) << "no room to the left";

  Press(kRight);
  RallySteps(2);
  // Two steps right bring the player back to -7500, which re-arms the side clip for the next time
  // the line is reached.
  EXPECT_EQ(ctx->playerX, -7500);
  Release(kRight);
  Press(kLeft);
  mark = CallMark();
  RallySteps(3);
  EXPECT_TRUE(Heard(mark, "level1\\side1.vgz"));
}

TEST_F(RallyTest, FatigueMakesThePlayerFallAndUpGetsHimRunningAgain) {
  ctx->fatigueLimit = 3;
  ctx->fatigueCount = 0;
  Press(kRight);
  // With a limit of 3, three steps pass and the fourth makes the player fall.
  RallySteps(3);
  EXPECT_FALSE(ctx->fallen);
  RallySteps(1);
  EXPECT_TRUE(ctx->fallen);
  EXPECT_EQ(ctx->fatigueCount, 0);
  // On a fall the count resets and a new limit is drawn from 100 to 500 in steps of 100.
  EXPECT_GE(ctx->fatigueLimit, 100);
  EXPECT_LE(ctx->fatigueLimit, 500);
  EXPECT_EQ(ctx->fatigueLimit % 100, 0);
  EXPECT_FALSE(audio.IsSounding("level1\\run.vgz"));
  // The direction stays right while fallen, so running resumes that way after getting up.
  EXPECT_EQ(ctx->runDirection, 2);
  const int32_t x = ctx->playerX;
  RallySteps(2);
  EXPECT_EQ(ctx->playerX, x) << "a fallen player does not move";

  const uint64_t before = clock.NowMs();
  Press(kUp);
  EXPECT_FALSE(ctx->fallen);
  // Getting up takes exactly 300 ms of clock time.
  EXPECT_EQ(clock.NowMs() - before, 300u);
  EXPECT_TRUE(audio.IsSounding("level1\\run.vgz"));
  RallySteps(1);
  EXPECT_EQ(ctx->playerX, x + 250);
}

TEST_F(RallyTest, UnstruckBallArrivesAfterItsFlightAndLosesThePoint) {
  InPlay();
  ctx->ballLimit = -1;  // no further launches
  PutBall(2, -3500);
  // At speed 1 a ball starting at -2000 gains 10 each step and reaches 0 after 200 steps, so it is
  // still in flight here.
  RallySteps(200);
  EXPECT_TRUE(ctx->BallSlots[2].active);
  const auto balls = SoundingClips("level1\\ball.vgz");
  ASSERT_EQ(balls.size(), 1u);
  EXPECT_EQ(balls[0].rate, 22000u);
  EXPECT_EQ(balls[0].pan, -3500);
  EXPECT_EQ(balls[0].volume, 0);
  // The 201st step would lift the volume above 0, so the ball arrives and the point is lost.
  RallySteps(1);
  EXPECT_FALSE(ctx->BallSlots[2].active);
  EXPECT_EQ(ctx->Match.opponentPoints, 1);
}

TEST_F(RallyTest, FastestBallArrivesAfterOneHundredTwelveSteps) {
  Press(kPageUp);
  Press(kPageUp);
  Press(kPageUp);
  Press(kPageUp);
  Press(kPageUp);
  // Five presses from speed 1 stop at 5, the top speed.
  EXPECT_EQ(ctx->ballSpeed, 5);
  InPlay();
  ctx->ballLimit = -1;
  PutBall(2, -3500);
  // At speed 5 a ball gains 18 each step, so after 111 steps it stands at -2000 + 1998 = -2 and
  // the 112th step takes it above 0.
  RallySteps(111);
  EXPECT_TRUE(ctx->BallSlots[2].active);
  RallySteps(1);
  EXPECT_FALSE(ctx->BallSlots[2].active);
}

TEST_F(RallyTest, BallsAtOnceGrowWithHitsUpToTheLevel) {
  for (uint32_t level : {1u, 5u}) {
    ctx->Difficulty = level;
    InPlay();
    for (int hit = 0; hit < 6; ++hit) {
      PutBall(5, 0);
      Press(kSpace);
    }
    // Each hit can raise the ball limit, up to level minus one, so level 1 stays at 0 and level 5
    // reaches 4 after six hits.
    EXPECT_EQ(ctx->ballLimit, int32_t(level) - 1);
  }
}

TEST_F(RallyTest, LevelOneNeverHasTwoBallsAndLevelFiveReachesFive) {
  for (uint32_t level : {1u, 5u}) {
    ctx->Difficulty = level;
    InPlay();
    ctx->ballLimit = int32_t(level) - 1;
    int most = 0;
    for (int step = 0; step < 150; ++step) {
      RallySteps(1);
      // BallsInFlight counts active slots, and the most seen equals the level.
      most = std::max(most, BallsInFlight(*ctx));
    }
    EXPECT_EQ(most, int(level));
  }
}

TEST_F(RallyTest, StaminaRangeByLevel) {
  // A fixed seed keeps the draws repeatable, and 2000 draws are enough to hit both ends of the
  // range.
  std::srand(7);
  for (int32_t d = 1; d <= 5; ++d) {
    ctx->Difficulty = uint32_t(d);
    int32_t low = 1 << 30, high = -1;
    for (int i = 0; i < 2000; ++i) {
      DrawOpponentStamina(*ctx);
      low = std::min(low, ctx->opponentStamina);
      high = std::max(high, ctx->opponentStamina);
    }
    // At level 3, for example, the stamina runs from 30 to 44.
    EXPECT_EQ(low, 10 * d);
    EXPECT_EQ(high, 15 * d - 1);
  }
}

TEST_F(RallyTest, OpponentMissesAtTheStrokeThatExceedsItsStamina) {
  InPlay(10);
  for (int i = 0; i < 10; ++i) {
    PutBall(5, 0);
    Press(kSpace);
  }
  // Ten strokes bring the stamina from 10 to 0 without a point.
  EXPECT_EQ(ctx->Match.playerPoints, 0);
  PutBall(5, 0);
  Press(kSpace);
  EXPECT_EQ(ctx->Match.playerPoints, 1);
  EXPECT_TRUE(ctx->crowdCheerPlaying);
  // A new stamina of at least 10 is drawn for the next point.
  EXPECT_GE(ctx->opponentStamina, 10);
}

TEST_F(RallyTest, OneLaunchInTenChancesAndNoneWhileTheServeIsAnnounced) {
  InPlay();
  for (int i = 0; i < 9; ++i) OpponentLaunch(*ctx);
  EXPECT_EQ(BallsInFlight(*ctx), 0);
  OpponentLaunch(*ctx);
  EXPECT_EQ(BallsInFlight(*ctx), 1);
  // The tenth chance launches a ball and resets the counter.
  EXPECT_EQ(ctx->launchCounter, 0);

  AnnounceServe(*ctx);
  OpponentLaunch(*ctx);
  EXPECT_EQ(ctx->launchCounter, 0) << "the chance is not even counted";
}

// How often each slot is chosen when the player stands at `x`, running or not.
std::array<int, kBallSlotCount> SlotCounts(GameContext& ctx, int32_t x, int32_t run) {
  std::array<int, kBallSlotCount> counts{};
  // The seed is fixed so the counts are the same on every run.
  std::srand(12345);
  ctx.playerX = x;
  ctx.runDirection = run;
  ctx.ballLimit = 0;
  for (int i = 0; i < 3000; ++i) {
    for (BallSlot& slot : ctx.BallSlots) slot.active = false;
    // Setting the counter to 9 makes each call the tenth chance, so every call launches exactly
    // one ball into the emptied slots.
    ctx.launchCounter = 9;
    OpponentLaunch(ctx);
    for (size_t j = 0; j < kBallSlotCount; ++j) counts[j] += ctx.BallSlots[j].active ? 1 : 0;
  }
  return counts;
}

TEST_F(RallyTest, LaunchRulesAimAwayFromAndAgainstThePlayer) {
  // Standing at -2500: a third of the balls come from the far right, slot 10,
  // which no random half ever picks.
  auto counts = SlotCounts(*ctx, -2500, 0);
  EXPECT_NEAR(counts[10], 1000, 100);
  // At +2500 the far left, slot 0, comes by aim (a third) and by a left half
  // starting at 0 (a tenth of the rest).
  counts = SlotCounts(*ctx, 2500, 0);
  // Of 3000 launches a third, 1000, is aimed, and a tenth of the other 2000, 200, comes from a
  // left half starting at slot 0.
  EXPECT_NEAR(counts[0], 1000 + 200, 100);
  EXPECT_EQ(counts[10], 0);
  // Running left from the middle: the right half two times in three.
  counts = SlotCounts(*ctx, 0, 1);
  int right = 0;
  for (size_t j = 5; j <= 9; ++j) right += counts[j];
  // Slots 5 to 9 count as the right half, and two thirds of 3000 is 2000.
  EXPECT_NEAR(right, 2000, 120);
}

TEST_F(RallyTest, HalfSearchWrapsToSlotOneAndGivesUpWhenFull) {
  for (size_t j = 5; j < kBallSlotCount; ++j) PutBall(j, 0);
  // Slots 5..10 taken: a right half wraps round to slot 1.
  std::srand(3);
  // The search passes slot 10, wraps round and takes slot 1, never slot 0.
  LaunchBall(*ctx, LaunchWay::RightHalf);
  EXPECT_TRUE(ctx->BallSlots[1].active);
  EXPECT_FALSE(ctx->BallSlots[0].active);
  for (size_t j = 0; j < kBallSlotCount; ++j) PutBall(j, 0);
  const size_t mark = CallMark();
  LaunchBall(*ctx, LaunchWay::LeftHalf);
  LaunchBall(*ctx, LaunchWay::FromRight);
  // With every slot full, neither way plays a launch sound.
  EXPECT_TRUE(PlayedSince(mark).empty());
}

TEST_F(RallyTest, EnterServesOnlyWhenThePlayerIsToServe) {
  const size_t mark = CallMark();
  // A repeated Enter does not serve, so the ball limit stays at -1.
  Press(kEnter, true);
  EXPECT_EQ(ctx->ballLimit, -1);
  Press(kEnter);
  EXPECT_EQ(ctx->ballLimit, 0);
  EXPECT_TRUE(Heard(mark, "level1\\new_ball.vgz"));
  EXPECT_GE(ctx->opponentStamina, 10);
  EXPECT_LE(ctx->opponentStamina, 14);
  // The serve counts as the first chance, so nine more steps reach the tenth and launch a ball.
  EXPECT_EQ(ctx->launchCounter, 1);
  RallySteps(9);
  EXPECT_EQ(BallsInFlight(*ctx), 1);
  EXPECT_TRUE(audio.IsSounding("level1\\ball.vgz"));
}

TEST_F(RallyTest, PauseFreezesEverythingAndOnlyPResumes) {
  InPlay();
  // The ball is given a volume of -1000 so the test can check that its flight is frozen.
  PutBall(3, -2500, -1000);
  Press(kP);
  EXPECT_EQ(ctx->TimerActive, 0u);
  EXPECT_TRUE(audio.Clip("game\\pause.vgz")->looping);
  EXPECT_TRUE(audio.IsSounding("game\\pause.vgz"));
  EXPECT_FALSE(audio.IsSounding("level1\\bgrn.vgz"));
  Press(kEscape);
  // Escape and D are ignored while paused, so the state and the background volume stay unchanged.
  Press(kD);
  EXPECT_EQ(ctx->GameState, StateMatchComputer);
  EXPECT_EQ(ctx->BackgroundVolume, 0);
  Tick(10);
  // Ten ticks leave the ball's volume where it was while paused.
  EXPECT_EQ(ctx->BallSlots[3].volume, -1000);

  Press(kP);
  EXPECT_EQ(ctx->paused, 0);
  EXPECT_EQ(ctx->TimerActive, 1u);
  EXPECT_FALSE(audio.IsSounding("game\\pause.vgz"));
  EXPECT_TRUE(audio.IsSounding("level1\\bgrn.vgz"));
  EXPECT_TRUE(ctx->BallSlots[3].active);
}

TEST_F(RallyTest, BackgroundKeysStepByHundredWithinRange) {
  for (int i = 0; i < 60; ++i) Press(kD);
  // The background volume moves in steps of 100 and stops at -5000, so the last ten of the sixty
  // presses change nothing.
  EXPECT_EQ(ctx->BackgroundVolume, -5000);
  EXPECT_EQ(audio.Clip("level1\\bgrn.vgz")->volume, -5000);
  EXPECT_TRUE(audio.IsSounding("level1\\bgrn.vgz"));
  InPlay();
  PutBall(0, -5000);
  for (int i = 0; i < 3; ++i) Press(kSpace);  // the point is lost: the crowd groans
  // The crowd's groan takes the background volume.
  EXPECT_EQ(audio.Clip("level1\\miss.vgz")->volume, -5000);
  for (int i = 0; i < 60; ++i) Press(kU);
  EXPECT_EQ(ctx->BackgroundVolume, 0);
}

struct CrowdCase {
  const char* clip;
  bool playerWins;
};

class CrowdTest : public RallyTest, public ::testing::WithParamInterface<CrowdCase> {};

TEST_P(CrowdTest, CrowdIsHeardLeftThenRightAfterTheEchoDelay) {
  // With stamina 0 a single stroke exceeds it, so the player wins the point, while 100 leaves the
  // point to be lost by misses.
  InPlay(GetParam().playerWins ? 0 : 100);
  ctx->BackgroundVolume = -300;
  PutBall(0, -5000);
  PutBall(5, 0);
  const size_t mark = CallMark();
  if (GetParam().playerWins) {
    Press(kSpace);  // wears the opponent below zero
  } else {
    for (int i = 0; i < 4; ++i) Press(kSpace);  // one hit, then three swings at nothing
  }
  std::vector<platform::SimAudioDevice::Call> crowd;
  for (size_t i = mark; i < audio.Calls().size(); ++i) {
    const auto& call = audio.Calls()[i];
    if (call.op == platform::SimAudioDevice::Op::Play && call.name == GetParam().clip) {
      crowd.push_back(call);
    }
  }
  // Each crowd clip plays twice, first on the left between -5000 and -1000, then on the right
  // between 1000 and 5000, in whole thousands, 100 ms apart.
  ASSERT_EQ(crowd.size(), 2u);
  EXPECT_LE(crowd[0].pan, -1000);
  EXPECT_GE(crowd[0].pan, -5000);
  EXPECT_EQ(crowd[0].pan % 1000, 0);
  EXPECT_GE(crowd[1].pan, 1000);
  EXPECT_LE(crowd[1].pan, 5000);
  EXPECT_EQ(crowd[1].pan % 1000, 0);
  EXPECT_EQ(crowd[1].timeMs - crowd[0].timeMs, 100u);
  EXPECT_EQ(crowd[0].volume, -300);
  EXPECT_EQ(crowd[1].volume, -300);
  EXPECT_TRUE(BusyForKeys(*ctx));
  EXPECT_EQ(BallsInFlight(*ctx), 0);
  // The crowd holds the strokes and the running back until it is quiet again.
  Press(kRight);
  // The Right press is held back while the crowd sounds.
  EXPECT_EQ(ctx->runDirection, 0);
  SettleAnnouncements();
  Tick(10);
  EXPECT_FALSE(BusyForKeys(*ctx));
}

INSTANTIATE_TEST_SUITE_P(PointEnds, CrowdTest,
                         ::testing::Values(CrowdCase{"level1\\miss.vgz", false},
                                           CrowdCase{"level1\\success.vgz", true}));

TEST_F(RallyTest, ApplauseIsPlacedAroundTheListener) {
  ctx->BackgroundVolume = -1000;
  ctx->applauseCountdown = 1;
  // A countdown of 1 drops to 0 on this call, which does not play applause yet.
  CountApplause(*ctx, ctx->applauseCountdown, ctx->BackgroundVolume);
  EXPECT_EQ(ctx->applauseCountdown, 0) << "not yet below zero";
  const size_t mark = CallMark();
  // This call takes the countdown below zero, so one applause clip plays and a new countdown from
  // 0 to 4 is drawn.
  CountApplause(*ctx, ctx->applauseCountdown, ctx->BackgroundVolume);
  EXPECT_GE(ctx->applauseCountdown, 0);
  EXPECT_LE(ctx->applauseCountdown, 4);
  std::vector<platform::SimAudioDevice::ClipState> applause;
  for (const auto& clip : audio.NowPlaying()) {
    if (clip.name.rfind("level1\\apl", 0) == 0) applause.push_back(clip);
  }
  ASSERT_EQ(applause.size(), 1u);
  EXPECT_EQ(std::abs(applause[0].x), 6.0f);
  EXPECT_EQ(applause[0].y, 1.0f);
  // The applause sits 6 to one side, at height 1, and either level with the listener or 6 behind.
  EXPECT_TRUE(applause[0].z == 0.0f || applause[0].z == -6.0f);
  EXPECT_EQ(applause[0].minDistance, 1.0f);
  EXPECT_EQ(applause[0].volume, -1000);
  EXPECT_FALSE(PlayedSince(mark).empty());
}

TEST_F(RallyTest, FifthApplauseWaitsForAFreeClip) {
  for (int i = 0; i < 4; ++i) {
    ctx->applauseCountdown = 0;
    CountApplause(*ctx, ctx->applauseCountdown, ctx->BackgroundVolume);
  }
  const uint64_t before = clock.NowMs();
  ctx->applauseCountdown = 0;
  CountApplause(*ctx, ctx->applauseCountdown, ctx->BackgroundVolume);
  // Four applause clips fill every clip, so the fifth call waits on the clock until one ends.
  EXPECT_GT(clock.NowMs(), before) << "waited until one applause ended";
}

TEST_F(RallyTest, EscapeQuitsToTheGameOverClip) {
  Press(kEscape);
  EXPECT_EQ(ctx->GameState, StateGameOver);
  EXPECT_EQ(ctx->TimerActive, 1u) << "the ending clip waits for its end on the ticks";
  EXPECT_TRUE(audio.IsSounding("game\\say_game_over.vgz"));
  // The ending clip is the only buffer left alive.
  EXPECT_EQ(audio.LiveBuffers(), 1u);
}

TEST_F(RallyTest, JoystickRunIsAlwaysASprint) {
  ComputerMatchJoystick(*ctx, kRight, true);
  EXPECT_TRUE(ctx->joystickRun);
  EXPECT_TRUE(ctx->sprint);
  EXPECT_EQ(ctx->runDirection, 2);
  EXPECT_EQ(audio.Clip("level1\\run.vgz")->rate, 27000u);
  ComputerMatchJoystick(*ctx, kRight, true);
  RallySteps(3);
  // Three sprint steps from 0 go 250, then 500, then 1000, as in the keyboard sprint.
  EXPECT_EQ(ctx->playerX, 1000);
  ComputerMatchJoystick(*ctx, kRight, false);
  EXPECT_FALSE(ctx->joystickRun);
  EXPECT_FALSE(ctx->sprint);
  EXPECT_EQ(ctx->runDirection, 0);
  ctx->fallen = true;
  // Up with the joystick gets a fallen player up as the key does.
  ComputerMatchJoystick(*ctx, kUp, true);
  EXPECT_FALSE(ctx->fallen);
}

TEST_F(RallyTest, BallSpeedKeysSayTheNewValue) {
  for (const std::string& name : kScoreClipNames) WriteClip(name);
  // The score clips are loaded so the speed keys can say the new value.
  ASSERT_TRUE(LoadScoreClips(*ctx));
  Press(kHome);
  EXPECT_EQ(ctx->ballSpeed, 1);
  EXPECT_EQ(audio.PlayedNames().back(), "score\\1.vgz");
  Press(kPageUp);
  EXPECT_EQ(ctx->ballSpeed, 2);
  EXPECT_EQ(audio.PlayedNames().back(), "score\\2.vgz");
  // The speed changes the flight: 2 x speed + 8 louder each step, pitch (speed + 10) x 2000.
  InPlay();
  ctx->ballLimit = -1;
  PutBall(0, -5500);
  RallySteps(1);
  // At speed 2 the ball gains 12 in one step, from -2000 to -1988, and its rate is 12 × 2000 =
  // 24000.
  EXPECT_EQ(ctx->BallSlots[0].volume, -1988);
  EXPECT_EQ(SoundingClips("level1\\ball.vgz").at(0).rate, 24000u);
}

}  // namespace
}  // namespace match_test
