/*
 * Drives single exchanges of a partner match between the two fixture games: serves and strokes,
 * lost and counted points, score messages, partner events heard in stereo, pause, help, escape and
 * lost connections. PartnerPlayTest starts every test once the match is set up and the openings
 * have finished, with A to serve. Most tests act at one game, then Deliver or TickOnly the other,
 * so the moment each message is read stays under the test's control. The score-message tests check
 * ComposeScoreMessage and ParseScoreMessage on their own, with no game.
 */
#include <gtest/gtest.h>

#include "game/context/game_context.h"
#include "game/match/match_score.h"
#include "game/match/partner_match.h"
#include "game/match/partner_messages.h"
#include "game/shell/keyboard_input.h"
#include "tests/match/partner_fixture.h"

namespace partner_test {
namespace {

using testing_support::LinkedGame;

class PartnerPlayTest : public PartnerMatchTest {
 protected:
  void SetUp() override {
    // Base setup, then the invitation and hello, then the openings, so every test starts with A
    // about to serve and nothing being announced.
    PartnerMatchTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(StartMatch());
    SettleBoth();
  }

  // The ball at `game` heard straight ahead, coming in.
  void BallStraightAhead(LinkedGame& game) {
    const int j = BallSlotOf(game);
    // A failure here ends only this helper, not the calling test.
    ASSERT_GE(j, 0);
    game.ctx->BallSlots[size_t(j)].pan = 0;
  }
};

TEST_F(PartnerPlayTest, TheServeIsHeardAtThePartnerAndAStrokeSendsTheBallBack) {
  const size_t markB = Mark(gameB);
  // The server's own Enter plays new_ball at A and leaves A with no incoming ball; the ball
  // appears at the receiver.
  Press(gameA, kEnter);
  EXPECT_TRUE(Heard(gameA, 0, "level1\\new_ball.vgz"));
  EXPECT_FALSE(gameA.ctx->ballIncoming);
  Deliver(gameB);
  EXPECT_TRUE(Heard(gameB, markB, "level1\\blow.vgz")) << "the partner's hit";
  ASSERT_GE(BallSlotOf(gameB), 0);
  EXPECT_TRUE(gameB.ctx->ballIncoming);
  const int j = BallSlotOf(gameB);
  const int32_t before = gameB.ctx->BallSlots[size_t(j)].volume;
  // Two ticks at B alone raise the ball's volume by 15, the same 15 that A's speed shows when it
  // first receives.
  TickOnly(gameB, 2);
  EXPECT_EQ(gameB.ctx->BallSlots[size_t(j)].volume, before + 15) << "louder by the speed";
  EXPECT_TRUE(gameB.audio.IsSounding("level1\\ball.vgz"));

  // Pan 0 and X 0 put the ball straight ahead, so Space strikes it.
  BallStraightAhead(gameB);
  gameB.ctx->playerX = 0;
  const size_t markA = Mark(gameA);
  Press(gameB, kSpace);
  EXPECT_FALSE(gameB.ctx->ballIncoming);
  // B's speed rises to 35 on its own hit, while A, receiving that ball, keeps 15.
  EXPECT_EQ(gameB.ctx->partnerBallSpeed, 35) << "each own hit speeds the ball up";
  Deliver(gameA);
  EXPECT_TRUE(Heard(gameA, markA, "level1\\blow.vgz"));
  EXPECT_TRUE(gameA.ctx->ballIncoming);
  EXPECT_EQ(gameA.ctx->partnerBallSpeed, 15) << "the receiver's speed is its own";
}

TEST_F(PartnerPlayTest, AnUnstruckBallLosesThePointAtTheReceiverAndBothCountIt) {
  Press(gameA, kEnter);
  Deliver(gameB);
  ASSERT_TRUE(gameB.ctx->ballIncoming);
  const size_t markA = Mark(gameA);
  // Only B ticks, up to 400 times, until the unstruck ball costs it the point; A reads nothing
  // meanwhile.
  for (int i = 0; i < 400 && gameB.ctx->Match.opponentPoints == 0; ++i) TickOnly(gameB);
  EXPECT_EQ(gameB.ctx->Match.opponentPoints, 1);
  Deliver(gameA);
  // The message is in A's view: "^100000000" gives A one point and every other field zero.
  ASSERT_EQ(ScoresReceived(gameA), std::vector<std::string>{"^100000000"});
  // Reading the message only marks the point pending and plays success; the next Tick applies it,
  // announces 15 and leaves A ready to serve again (serveReady -1).
  EXPECT_TRUE(gameA.ctx->wonPointPending);
  EXPECT_TRUE(Heard(gameA, markA, "level1\\success.vgz"));
  Tick();
  EXPECT_EQ(gameA.ctx->Match.playerPoints, 1);
  EXPECT_TRUE(Heard(gameA, markA, "level1\\15.vgz"));
  EXPECT_EQ(gameA.ctx->serveReady, -1);
}

// Who loses the point, from which score; what the winner and the loser hear
// and the message that crosses.
struct PointCase {
  const char* name;
  // A is the loser in every case; scores are given from A's side, message is what B reads, and
  // serveChanges says whether A's iServe flips.
  int32_t loserPoints, winnerPoints, loserGames, winnerGames, gameNumber;
  const char* message;
  const char* winnerHears;
  const char* loserHears;
  bool serveChanges;
};

class ScoreExchangeTest : public PartnerPlayTest,
                          public ::testing::WithParamInterface<PointCase> {};

TEST_P(ScoreExchangeTest, TheLosersGameDecidesAndTheWinnersGameAdopts) {
  const PointCase& c = GetParam();
  // A loses the point to B.
  SetScore(c.loserPoints, c.winnerPoints, c.loserGames, c.winnerGames, c.gameNumber);
  const uint8_t aServed = gameA.ctx->iServe;
  const size_t markA = Mark(gameA), markB = Mark(gameB);
  // One tick at A sends the message, B reads it, and one tick at B settles the point; both clip
  // logs are checked from the marks taken before.
  PartnerLosePoint(*gameA.ctx);
  TickOnly(gameA);
  Deliver(gameB);
  ASSERT_EQ(ScoresReceived(gameB), std::vector<std::string>{c.message});
  TickOnly(gameB);
  EXPECT_TRUE(Heard(gameB, markB, c.winnerHears));
  EXPECT_TRUE(Heard(gameA, markA, c.loserHears));
  EXPECT_EQ(gameA.ctx->iServe != aServed, c.serveChanges);
  // Whatever the case, exactly one of the two games serves afterwards.
  EXPECT_NE(gameA.ctx->iServe, gameB.ctx->iServe) << "one server between them";
  const MatchScore& a = gameA.ctx->Match;
  const MatchScore& b = gameB.ctx->Match;
  EXPECT_EQ(a.playerPoints, b.opponentPoints);
  EXPECT_EQ(a.opponentPoints, b.playerPoints);
  EXPECT_EQ(a.playerGames, b.opponentGames);
  EXPECT_EQ(a.opponentGames, b.playerGames);
  EXPECT_EQ(a.gameNumber, b.gameNumber);
}

// A message reads ^, the receiver's points, the sender's points, a two-digit game number, the
// receiver's games, the sender's games, sets played, the receiver's sets, the sender's sets.
// GameTen: A had 1 point to B's 3 at four games all in game 9, B takes the game and reads
// "^411054000", 4 to 1, game 10, games 5 to 4, and the serve passes. In SixAllBecomesFiveAll B's
// game makes six-all, which the message carries as five-all in game 10.
INSTANTIATE_TEST_SUITE_P(
    Points, ScoreExchangeTest,
    ::testing::Values(PointCase{"ThirtyForty", 2, 3, 0, 0, 0, "^420110000", "level1\\win1.vgz",
                                "level2\\win2.vgz", true},
                      PointCase{"GameNine", 0, 0, 4, 5, 9, "^100954000", "level1\\15.vgz",
                                "level1\\0.vgz", false},
                      PointCase{"GameTen", 1, 3, 4, 4, 9, "^411054000", "level1\\win1.vgz",
                                "level2\\win2.vgz", true},
                      PointCase{"GameEleven", 0, 1, 5, 4, 10, "^201045000", "level1\\30.vgz",
                                "level1\\0.vgz", false},
                      PointCase{"Drawn", 3, 2, 1, 1, 2, "^330211000", "level1\\drawn.vgz",
                                "level1\\drawn.vgz", true},
                      PointCase{"SixAllBecomesFiveAll", 0, 3, 6, 5, 11, "^001055000",
                                "level1\\0.vgz", "level2\\win2.vgz", true},
                      PointCase{"Set", 1, 3, 2, 5, 7, "^410862110", "level1\\won_set.vgz",
                                "level2\\lose_set.vgz", true}),
    [](const auto& info) { return info.param.name; });

// The composer swaps sides for the receiver: its own 2 points to 4 become "42", its 3 games to 5
// become "53", and its 0 sets to 1 become "10" after the sets played; game 9 is padded to "09".
TEST(ScoreMessageTest, ComposedInTheReceiversViewWithTwoDigitGameNumbers) {
  MatchScore s;
  s.playerPoints = 2;
  s.opponentPoints = 4;
  s.playerGames = 3;
  s.opponentGames = 5;
  s.setsPlayed = 1;
  s.playerSets = 0;
  s.opponentSets = 1;
  for (int32_t gameNumber : {9, 10}) {
    s.gameNumber = gameNumber;
    const std::string expected = std::string("^42") + (gameNumber == 9 ? "09" : "10") + "53110";
    EXPECT_EQ(ComposeScoreMessage(s), expected);
    const std::optional<MatchScore> read = ParseScoreMessage(expected);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->playerPoints, 4);
    EXPECT_EQ(read->opponentPoints, 2);
    EXPECT_EQ(read->gameNumber, gameNumber);
    EXPECT_EQ(read->playerGames, 5);
    EXPECT_EQ(read->opponentGames, 3);
    EXPECT_EQ(read->setsPlayed, 1);
    EXPECT_EQ(read->playerSets, 1);
    EXPECT_EQ(read->opponentSets, 0);
  }
}

TEST(ScoreMessageTest, NonDigitsReadAsZeroButImpossibleValuesAreRefused) {
  // Each non-digit reads as 0: x gives the partner's points, "0a" the game number 0, b the
  // partner's games, c the player's sets, and the absent tenth character the partner's sets.
  const std::optional<MatchScore> read = ParseScoreMessage("^1x0a2b1c");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->playerPoints, 1);
  EXPECT_EQ(read->opponentPoints, 0);
  EXPECT_EQ(read->gameNumber, 0);
  EXPECT_EQ(read->playerGames, 2);
  EXPECT_EQ(read->opponentGames, 0);
  EXPECT_EQ(read->setsPlayed, 1);
  EXPECT_EQ(read->playerSets, 0);
  EXPECT_EQ(read->opponentSets, 0) << "a missing character reads as 0 too";
  // Each of these has one out-of-range digit, points of 5, games of 8 or a sets field of 4, and is
  // refused outright.
  for (const char* hostile : {"^500000000", "^050000000", "^000080000", "^000008000", "^000000400",
                              "^000000040", "^000000004"}) {
    EXPECT_FALSE(ParseScoreMessage(hostile)) << hostile;
  }
}

TEST_F(PartnerPlayTest, AnImpossibleScoreMessageLeavesTheMatchAsItWas) {
  // B's view is 2 points to 1 and 2 games to 3 in game 5; the route is called directly, so the
  // refusal is checked without the socket.
  SetScore(1, 2, 3, 2, 5);
  gameB.ctx->LinkRoutes.ReceiveScore(*gameB.ctx, "^900000000");
  EXPECT_EQ(gameB.ctx->Match.playerPoints, 2);
  EXPECT_EQ(gameB.ctx->Match.playerGames, 2);
  EXPECT_FALSE(gameB.ctx->wonPointPending);
}

// Where the receiver hears the partner's miss, by the partner's zone and the
// receiver's place.
struct ZoneCase {
  char zone;
  int32_t receiverX;
  // The pan expected for the partner's miss clip at the receiver.
  int32_t pan;
};

TEST_F(PartnerPlayTest, PartnerEventsAreHeardWhereThePartnerStandsSeenFromThisCourt) {
  const ZoneCase cases[] = {
      {'0', 0, 3000},     {'0', 2250, 0},  {'0', -2250, 3000}, {'1', -2250, 3000}, {'1', 0, 0},
      {'1', 2250, -3000}, {'2', 0, -3000}, {'2', -2250, 0},    {'2', 2250, -3000},
  };
  for (const ZoneCase& c : cases) {
    // Each "*31" event with a zone digit plays err at B with a pan set by that zone and B's own X,
    // at volume -1300 in every case here; zone 1 at X 0 is heard straight ahead, zone 0 at X 0 at
    // 3000.
    gameB.ctx->playerX = c.receiverX;
    ReceivePartnerEvent(*gameB.ctx, std::string("*31") + c.zone);
    const auto err = gameB.audio.Clip("level1\\err.vgz");
    ASSERT_TRUE(err);
    EXPECT_EQ(err->pan, c.pan) << "zone " << c.zone << " at " << c.receiverX;
    EXPECT_EQ(err->volume, -1300);
  }
  const size_t mark = Mark(gameB);
  // These two events start no clip at all.
  ReceivePartnerEvent(*gameB.ctx, "*390");
  ReceivePartnerEvent(*gameB.ctx, "*319");
  EXPECT_TRUE(PlayedSince(gameB, mark).empty());
}

TEST_F(PartnerPlayTest, ASwingAtNothingAtTheFarLeftIsHeardOnTheReceiversRight) {
  Press(gameA, kEnter);
  Deliver(gameB);
  // B swings at nothing from the far left of its court.
  gameB.ctx->playerX = -2500;
  // Pan 3000 keeps the ball away from straight ahead, so Space misses it; A, at X 0, then hears
  // B's miss at pan 3000.
  gameB.ctx->BallSlots[size_t(BallSlotOf(gameB))].pan = 3000;
  gameA.ctx->playerX = 0;
  const size_t markA = Mark(gameA);
  Press(gameB, kSpace);
  Deliver(gameA);
  ASSERT_TRUE(Heard(gameA, markA, "level1\\err.vgz"));
  EXPECT_EQ(gameA.audio.Clip("level1\\err.vgz")->pan, 3000);
}

// A fall on a zone's border is not told; one step further it is.
TEST_F(PartnerPlayTest, AFallExactlyOnMinusTwoThousandSendsNoEvent) {
  // Each pass resets B to standing, not sprinting, running with direction 1 and fatigueCount at
  // its limit, which makes it fall within two ticks; only the fall starting from -2250 reaches A
  // as a fall clip.
  for (int32_t start : {-1750, -2250}) {
    GameContext& b = *gameB.ctx;
    b.playerX = start;
    b.fallen = false;
    b.sprint = false;
    b.runDirection = 1;
    b.fatigueCount = b.fatigueLimit;
    const size_t markA = Mark(gameA);
    TickOnly(gameB, 2);
    ASSERT_TRUE(b.fallen);
    Deliver(gameA);
    EXPECT_EQ(Heard(gameA, markA, "level1\\fall.vgz"), start == -2250) << "from " << start;
    // Stops the run before the next pass sets its start.
    b.runDirection = 0;
  }
}

TEST_F(PartnerPlayTest, PauseFromEitherSideHoldsBothAndEitherResumes) {
  // Each pass starts with a fresh serve by A, and the second pass relies on the first leaving both
  // games resumed.
  for (LinkedGame* pauser : {&gameA, &gameB}) {
    LinkedGame& other = pauser == &gameA ? gameB : gameA;
    Press(gameA, kEnter);
    Deliver(gameB);
    const size_t mark = Mark(other);
    Press(*pauser, kP);
    Deliver(other);
    for (LinkedGame* game : {&gameA, &gameB}) {
      EXPECT_EQ(game->ctx->partnerPaused, 1);
      EXPECT_EQ(game->ctx->TimerActive, 0u);
      EXPECT_TRUE(game->audio.IsSounding("game\\pause.vgz"));
    }
    EXPECT_TRUE(Heard(other, mark, "level2\\pause.vgz"));
    // Space at a paused game changes nothing; only P resumes.
    Press(*pauser, kSpace);  // only P acts
    EXPECT_EQ(pauser->ctx->partnerPaused, 1);
    // Resuming from the side that did not pause frees both, removes the ball in flight and hands A
    // the serve again.
    Press(other, kP);  // the other player resumes
    Deliver(*pauser);
    for (LinkedGame* game : {&gameA, &gameB}) {
      EXPECT_EQ(game->ctx->partnerPaused, 0);
      EXPECT_EQ(game->ctx->TimerActive, 1u);
      EXPECT_EQ(BallSlotOf(*game), -1) << "the ball is gone";
      EXPECT_TRUE(game->audio.IsSounding("level1\\bgrn.vgz"));
    }
    EXPECT_EQ(gameA.ctx->serveReady, -1) << "the server serves again";
  }
}

TEST_F(PartnerPlayTest, TheHelpPausesThePartnerAndItsEndResumesBoth) {
  // Cleared first so the help starts from closed.
  gameA.ctx->MatchHelpActive = false;
  RaiseHelpRequest(*gameA.ctx);
  ASSERT_TRUE(gameA.ctx->MatchHelpActive);
  EXPECT_TRUE(gameA.audio.IsSounding("help\\help_arrows.vgz"));
  // B pauses on reading A's help; Escape at A then closes only the help, and B resumes after the
  // next Deliver.
  Deliver(gameB);
  EXPECT_EQ(gameB.ctx->partnerPaused, 1);
  Press(gameA, kEscape);  // closes the help, not the match
  EXPECT_FALSE(gameA.ctx->MatchHelpActive);
  EXPECT_EQ(gameA.ctx->GameState, StateMatchPartner);
  EXPECT_EQ(gameA.ctx->TimerActive, 1u);
  Deliver(gameB);
  EXPECT_EQ(gameB.ctx->partnerPaused, 0);
  EXPECT_EQ(gameB.ctx->TimerActive, 1u);
}

TEST_F(PartnerPlayTest, EscapeAtOneGameEndsTheOtherAfterTheLostConnectionClip) {
  // Escape ends A at once with EndingKind 3 and silences its match.
  Press(gameA, kEscape);
  EXPECT_EQ(gameA.ctx->GameState, StateGameOver);
  EXPECT_EQ(gameA.ctx->EndingKind, 3u);
  EXPECT_FALSE(gameA.audio.IsSounding("level1\\bgrn.vgz")) << "the match is silent";
  const size_t mark = Mark(gameB);
  Deliver(gameB);
  EXPECT_TRUE(Heard(gameB, mark, "level2\\lost_connection.vgz"));
  EXPECT_EQ(gameB.ctx->lostConnection, 1);
  int ticks = 0;
  // B stays in the match while the lost-connection clip plays; at 50 ms a tick, the 200 ms
  // kVoiceMs clip needs at least four ticks before game over.
  for (; ticks < 100 && gameB.ctx->GameState == StateMatchPartner; ++ticks) TickOnly(gameB);
  EXPECT_GE(ticks * 50, int(kVoiceMs)) << "the clip is heard to its end";
  EXPECT_EQ(gameB.ctx->GameState, StateGameOver);
  EXPECT_TRUE(Heard(gameB, mark, "game\\say_game_over.vgz"));
}

TEST_F(PartnerPlayTest, ALostConnectionDuringAPendingPointEndsTheMatchOnce) {
  // A's lost point is still pending when B leaves, yet A hears lost_connection once and never
  // counts that point for B.
  PartnerLosePoint(*gameA.ctx);
  ASSERT_TRUE(gameA.ctx->lostPointPending);
  Press(gameB, kEscape);
  const size_t mark = Mark(gameA);
  Deliver(gameA);
  for (int i = 0; i < 100 && gameA.ctx->GameState == StateMatchPartner; ++i) TickOnly(gameA);
  EXPECT_EQ(gameA.ctx->GameState, StateGameOver);
  const std::vector<std::string> played = PlayedSince(gameA, mark);
  EXPECT_EQ(std::count(played.begin(), played.end(), "level2\\lost_connection.vgz"), 1);
  EXPECT_EQ(gameA.ctx->Match.opponentPoints, 0) << "no point can reach a partner who is gone";
}

TEST_F(PartnerPlayTest, SpaceStrikesDuringAResultButControlDoesNot) {
  Press(gameA, kEnter);
  Deliver(gameB);
  BallStraightAhead(gameB);
  AnnounceResult(*gameB.ctx, ResultKind::PlayerGame);
  // Control with leftSide set is held back while the result is announced, leaving the ball in
  // flight; Space strikes through the announcement and A receives the ball.
  Press(gameB, kControl, false, true);
  EXPECT_TRUE(gameB.ctx->ballIncoming) << "Control waits for the result";
  EXPECT_GE(BallSlotOf(gameB), 0);
  Press(gameB, kSpace);
  EXPECT_FALSE(gameB.ctx->ballIncoming);
  Deliver(gameA);
  EXPECT_TRUE(gameA.ctx->ballIncoming);
}

TEST_F(PartnerPlayTest, AnAngledStrokeFromTheWrongHalfIsOutAndLosesThePoint) {
  Press(gameA, kEnter);
  Deliver(gameB);
  BallStraightAhead(gameB);
  // X 250 with Control's left-side stroke gives out and a pending lost point at B.
  gameB.ctx->playerX = 250;
  const size_t mark = Mark(gameB);
  Press(gameB, kControl, false, true);
  EXPECT_TRUE(Heard(gameB, mark, "level1\\out.vgz"));
  EXPECT_TRUE(gameB.ctx->lostPointPending);
}

TEST_F(PartnerPlayTest, OnlyTheServerServesAndOnlyOncePerPoint) {
  // B does not serve, so its Enter starts no ball; A's first Enter starts one and sets serveReady
  // to 0, and a second Enter plays no new_ball.
  Press(gameB, kEnter);
  EXPECT_EQ(BallSlotOf(gameB), -1);
  Press(gameA, kEnter);
  ASSERT_GE(BallSlotOf(gameA), 0);
  EXPECT_EQ(gameA.ctx->serveReady, 0);
  const size_t mark = Mark(gameA);
  Press(gameA, kEnter);
  EXPECT_FALSE(Heard(gameA, mark, "level1\\new_ball.vgz"));
}

}  // namespace
}  // namespace partner_test
