/*
 * Drives match scoring through AwardPoint and the announcement chain on the MatchTest fixture,
 * then checks the new score, the next server, the clips played and the game state. The table test
 * writes a MatchScore with SetScore, awards one point and compares every field with the expected
 * row. When a row ends the match, it checks the ending kind, the stored score and the released
 * match resources instead. The other tests start a match and let its opening voice finish with
 * SettleAnnouncements. They then read the sound device's recorded calls from a CallMark mark, so
 * only clips from the action under test count.
 */
#include <gtest/gtest.h>

#include "game/match/match_clips.h"
#include "game/match/match_score.h"
#include "game/context/game_context.h"
#include "tests/match/match_fixture.h"

namespace match_test {
namespace {

// One snapshot of the score as the table writes it. Each pair holds the player's value first.
// server is 1 for the player and 2 for the opponent, which is why SetScore turns server == 1 into
// playerServes.
struct ScoreRow {
  int32_t points[2];  // player, opponent
  int32_t games[2];
  int32_t sets[2];
  // In every row this equals the sum of the two game counts (5:6 gives 11), and it drops to 0 with
  // them when a set ends.
  int32_t gameNumber;
  // Counts each finished set, including one whose win is not added to sets: the
  // last-set-to-opponent row ends at 2:0 with 3 played.
  int32_t setsPlayed;
  int32_t server;
};

// One row of the AwardPoint table: the score before, who wins the point, the score after, and what
// must be heard and left behind.
struct AwardCase {
  const char* name;
  ScoreRow before;
  // 1 is the player; any other value, such as 2 or 7 in the table, awards the point to the
  // opponent.
  int winner;
  ScoreRow after;
  int32_t ballLimit;    // ignored when the match ends
  const char* heard;    // the announcement clip, or the ending clip
  uint32_t endingKind;  // 0: the match goes on
  // Expected ctx->Score and OnlineScore on an ending: the player's set count for a win (2 or 3
  // here) and 0 for a defeat.
  uint32_t score;
};

// Each row states its rule in its name. In every running row, ballLimit is -1 when the player
// serves next and 0 when the opponent does. Ending rows pair endingKind 20 with the victory1 clip
// and 30 with victory2.
constexpr AwardCase kAwardCases[] = {
    {"first point to the player",
     {{0, 0}, {0, 0}, {0, 0}, 0, 0, 1},
     1,
     {{1, 0}, {0, 0}, {0, 0}, 0, 0, 1},
     -1,
     "level1\\15.vgz",
     0,
     0},
    {"first point to the opponent voices the player's zero",
     {{0, 0}, {0, 0}, {0, 0}, 0, 0, 1},
     2,
     {{0, 1}, {0, 0}, {0, 0}, 0, 0, 1},
     -1,
     "level1\\0.vgz",
     0,
     0},
    {"any winner other than 1 is the opponent",
     {{1, 1}, {0, 0}, {0, 0}, 0, 0, 2},
     7,
     {{1, 2}, {0, 0}, {0, 0}, 0, 0, 2},
     0,
     "level1\\15.vgz",
     0,
     0},
    {"40:30 to 40:40 is a drawn game replayed by the other server",
     {{3, 2}, {2, 1}, {0, 0}, 3, 0, 1},
     2,
     {{0, 0}, {2, 1}, {0, 0}, 3, 0, 2},
     0,
     "level1\\drawn.vgz",
     0,
     0},
    {"30:40 to 40:40 drawn, back to the player's serve",
     {{2, 3}, {0, 0}, {0, 0}, 0, 0, 2},
     1,
     {{0, 0}, {0, 0}, {0, 0}, 0, 0, 1},
     -1,
     "level1\\drawn.vgz",
     0,
     0},
    {"player wins a game from 40:30",
     {{3, 2}, {0, 0}, {0, 0}, 0, 0, 1},
     1,
     {{0, 0}, {1, 0}, {0, 0}, 1, 0, 2},
     0,
     "level1\\win1.vgz",
     0,
     0},
    {"opponent wins the player's service game: next ball comes without Enter",
     {{0, 3}, {1, 1}, {0, 0}, 2, 0, 1},
     2,
     {{0, 0}, {1, 2}, {0, 0}, 3, 0, 2},
     0,
     "level1\\win2.vgz",
     0,
     0},
    {"5:6 to 6:6 goes back to 5:5, game 11 next",
     {{3, 0}, {5, 6}, {0, 0}, 11, 0, 2},
     1,
     {{0, 0}, {5, 5}, {0, 0}, 10, 0, 1},
     -1,
     "level1\\win1.vgz",
     0,
     0},
    {"6:5 to 6:6 by the opponent goes back to 5:5",
     {{0, 3}, {6, 5}, {0, 0}, 11, 0, 1},
     2,
     {{0, 0}, {5, 5}, {0, 0}, 10, 0, 2},
     0,
     "level1\\win2.vgz",
     0,
     0},
    {"5:5 to 6:5 is only a game",
     {{3, 1}, {5, 5}, {0, 0}, 10, 0, 1},
     1,
     {{0, 0}, {6, 5}, {0, 0}, 11, 0, 2},
     0,
     "level1\\win1.vgz",
     0,
     0},
    {"6:5 to 7:5 wins the set",
     {{3, 0}, {6, 5}, {0, 0}, 11, 0, 2},
     1,
     {{0, 0}, {0, 0}, {1, 0}, 0, 1, 1},
     -1,
     "level1\\won_set.vgz",
     0,
     0},
    {"5:4 to 6:4 wins the set",
     {{3, 0}, {5, 4}, {0, 0}, 9, 0, 1},
     1,
     {{0, 0}, {0, 0}, {1, 0}, 0, 1, 2},
     0,
     "level1\\won_set.vgz",
     0,
     0},
    {"opponent takes the set 6:4",
     {{1, 3}, {4, 5}, {1, 0}, 9, 1, 1},
     2,
     {{0, 0}, {0, 0}, {1, 1}, 0, 2, 2},
     0,
     "level1\\lose_set.vgz",
     0,
     0},
    {"two sets won still leaves a third to play",
     {{3, 0}, {5, 0}, {1, 0}, 5, 1, 1},
     1,
     {{0, 0}, {0, 0}, {2, 0}, 0, 2, 2},
     0,
     "level1\\won_set.vgz",
     0,
     0},
    {"third set to the player after 1:1 is victory 2",
     {{3, 0}, {5, 3}, {1, 1}, 8, 2, 1},
     1,
     {{0, 0}, {0, 0}, {2, 1}, 0, 3, 1},
     0,
     "game\\victory1.vgz",
     20,
     2},
    {"3:0 in sets is victory 3",
     {{3, 0}, {5, 0}, {2, 0}, 5, 2, 1},
     1,
     {{0, 0}, {0, 0}, {3, 0}, 0, 3, 1},
     0,
     "game\\victory1.vgz",
     20,
     3},
    {"last set to the opponent is not counted, 2:0 still wins",
     {{0, 3}, {0, 5}, {2, 0}, 5, 2, 1},
     2,
     {{0, 0}, {0, 0}, {2, 0}, 0, 3, 1},
     0,
     "game\\victory1.vgz",
     20,
     2},
    {"third set to the opponent after 1:1 is defeat",
     {{0, 3}, {3, 5}, {1, 1}, 8, 2, 2},
     2,
     {{0, 0}, {0, 0}, {1, 1}, 0, 3, 2},
     0,
     "game\\victory2.vgz",
     30,
     0},
    {"third set to the player after 0:2 is defeat",
     {{3, 0}, {5, 2}, {0, 2}, 7, 2, 1},
     1,
     {{0, 0}, {0, 0}, {1, 2}, 0, 3, 1},
     0,
     "game\\victory2.vgz",
     30,
     0},
};

// Parameterised over kAwardCases; the MatchTest base provides ctx, audio, clock and the helpers
// used below.
class AwardPointTest : public MatchTest, public ::testing::WithParamInterface<AwardCase> {};

// Writes a row straight into the score with no announcement, and derives playerServes from server
// so the two fields cannot disagree.
void SetScore(MatchScore& score, const ScoreRow& row) {
  score.playerPoints = row.points[0];
  score.opponentPoints = row.points[1];
  score.playerGames = row.games[0];
  score.opponentGames = row.games[1];
  score.playerSets = row.sets[0];
  score.opponentSets = row.sets[1];
  score.gameNumber = row.gameNumber;
  score.setsPlayed = row.setsPlayed;
  score.server = row.server;
  score.playerServes = row.server == 1;
}

// The opening voice is settled before the mark, so only AwardPoint's clips are searched. ballLimit
// is set to 2 so that a running case proves AwardPoint rewrote it to -1 or 0.
TEST_P(AwardPointTest, SettlesGameSetMatchAndNextServe) {
  const AwardCase& c = GetParam();
  StartMatch(3);
  SettleAnnouncements();
  SetScore(ctx->Match, c.before);
  ctx->ballLimit = 2;
  const size_t mark = CallMark();

  AwardPoint(*ctx, c.winner);

  const MatchScore& s = ctx->Match;
  EXPECT_EQ(s.playerPoints, c.after.points[0]);
  EXPECT_EQ(s.opponentPoints, c.after.points[1]);
  EXPECT_EQ(s.playerGames, c.after.games[0]);
  EXPECT_EQ(s.opponentGames, c.after.games[1]);
  EXPECT_EQ(s.playerSets, c.after.sets[0]);
  EXPECT_EQ(s.opponentSets, c.after.sets[1]);
  EXPECT_EQ(s.gameNumber, c.after.gameNumber);
  EXPECT_EQ(s.setsPlayed, c.after.setsPlayed);
  EXPECT_EQ(s.server, c.after.server);
  EXPECT_EQ(s.playerServes, c.after.server == 1);
  // The expected clip is searched for among all calls after the mark, so later follow-up clips do
  // not hide it.
  EXPECT_TRUE(Heard(mark, c.heard)) << c.heard;
  // A running match must also leave EndingKind at 10, whatever the row's ballLimit.
  if (c.endingKind == 0) {
    EXPECT_EQ(ctx->GameState, StateMatchComputer);
    EXPECT_EQ(ctx->ballLimit, c.ballLimit);
    EXPECT_EQ(ctx->EndingKind, 10u);
  } else {
    EXPECT_EQ(ctx->GameState, StateGameOver);
    EXPECT_EQ(ctx->EndingKind, c.endingKind);
    EXPECT_EQ(ctx->Score, c.score);
    EXPECT_EQ(ctx->OnlineScore, c.score);
    // The listener must be gone from both the context and the sound device.
    EXPECT_FALSE(ctx->MatchListener);
    EXPECT_FALSE(audio.HasListener());
    // Only the ending clip is left: the 100 match clips are gone.
    EXPECT_EQ(audio.LiveBuffers(), 1u);
  }
}

// Names instances case0, case1 and so on by table index, because the row names contain spaces and
// punctuation that gtest does not accept in test names.
INSTANTIATE_TEST_SUITE_P(Table, AwardPointTest, ::testing::ValuesIn(kAwardCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// The order the player hears after a point: player's points, then the
// opponent's, each right then left.
TEST_F(MatchTest, PointIsVoicedPlayerFirstEachRightThenLeft) {
  // With the opponent on 2 points, the player's first point makes 15:30, voiced as 15 and then 30.
  StartMatch(1);
  SettleAnnouncements();
  ctx->Match.opponentPoints = 2;
  const size_t mark = CallMark();
  AwardPoint(*ctx, 1);
  SettleAnnouncements();

  // Only Play calls are kept, so other recorded device operations do not shift the indices checked
  // below.
  std::vector<platform::SimAudioDevice::Call> plays;
  for (size_t i = mark; i < audio.Calls().size(); ++i) {
    if (audio.Calls()[i].op == platform::SimAudioDevice::Op::Play)
      plays.push_back(audio.Calls()[i]);
  }
  // Two copies of each number are played. The right copy at pan 5000 comes first and the left at
  // -5000 follows 100 ms later. The opponent's number starts no sooner than kAnnouncementMs after
  // that.
  ASSERT_EQ(plays.size(), 4u);
  EXPECT_EQ(plays[0].name, "level1\\15.vgz");
  EXPECT_EQ(plays[0].pan, 5000);
  EXPECT_EQ(plays[1].name, "level1\\15.vgz");
  EXPECT_EQ(plays[1].pan, -5000);
  EXPECT_EQ(plays[1].timeMs - plays[0].timeMs, 100u);
  EXPECT_EQ(plays[2].name, "level1\\30.vgz");
  EXPECT_EQ(plays[3].name, "level1\\30.vgz");
  EXPECT_GE(plays[2].timeMs, plays[1].timeMs + kAnnouncementMs);
}

// From 40:0 the player wins game one. The voice goes on to set 1, game 2 and serv2, because the
// serve passes to the opponent, and each clip plays twice.
TEST_F(MatchTest, GameIsFollowedByResultSetGameAndServer) {
  StartMatch(1);
  SettleAnnouncements();
  ctx->Match.playerPoints = 3;
  const size_t mark = CallMark();
  AwardPoint(*ctx, 1);
  SettleAnnouncements();
  EXPECT_EQ(PlayedSince(mark),
            (std::vector<std::string>{"level1\\win1.vgz", "level1\\win1.vgz", "level1\\s1.vgz",
                                      "level1\\s1.vgz", "level1\\g2.vgz", "level1\\g2.vgz",
                                      "level1\\serv2.vgz", "level1\\serv2.vgz"}));
}

// A mark of 0 covers everything since the start. Only the last six plays are compared because
// earlier clips belong to the match opening. The bgrn clip must be loaded as looping.
TEST_F(MatchTest, MatchStartVoicesSetOneGameOneAndPlayersServe) {
  StartMatch(1);
  const size_t mark = 0;
  SettleAnnouncements();
  const std::vector<std::string> played = PlayedSince(mark);
  const std::vector<std::string> voice(played.end() - 6, played.end());
  EXPECT_EQ(voice,
            (std::vector<std::string>{"level1\\s1.vgz", "level1\\s1.vgz", "level1\\g1.vgz",
                                      "level1\\g1.vgz", "level1\\serv1.vgz", "level1\\serv1.vgz"}));
  EXPECT_TRUE(audio.Clip("level1\\bgrn.vgz")->looping);
}

// StartMatch leaves the set-number stage open while s1 plays. A tick in that state must neither
// close the stage nor change tickParity, so the rally does not move on.
TEST_F(MatchTest, OpenStageFreezesTheRallyUntilItsClipsEnd) {
  StartMatch(1);
  EXPECT_TRUE(ctx->AnnounceStages.setNumberStage);
  const int32_t parity = ctx->tickParity;
  Tick();  // s1 still playing
  EXPECT_TRUE(ctx->AnnounceStages.setNumberStage);
  EXPECT_EQ(ctx->tickParity, parity);
}

// Each E press steps EchoDelay by 100 and wraps from 400 to 0. With delay 0, Tab must not advance
// the simulated clock, so no wait is put between the two copies. One more E returns the delay to
// 100.
TEST_F(MatchTest, EchoDelayZeroStartsBothCopiesTogether) {
  StartMatch(1);
  SettleAnnouncements();
  for (int i = 0; i < 4; ++i) Press(kE);  // 100 -> 200 -> 300 -> 400 -> 0
  EXPECT_EQ(ctx->EchoDelay, 0);
  const uint64_t before = clock.NowMs();
  Press(kTab);
  EXPECT_EQ(clock.NowMs(), before);
  Press(kE);
  EXPECT_EQ(ctx->EchoDelay, 100);
}

TEST_F(MatchTest, ScoreKeysVoiceTheirCounts) {
  StartMatch(1);
  SettleAnnouncements();
  ctx->Match.playerGames = 4;
  ctx->Match.opponentGames = 7;
  ctx->Match.playerSets = 2;
  size_t mark = CallMark();
  Press(kShift, false, true);
  SettleAnnouncements();
  EXPECT_EQ(PlayedSince(mark), (std::vector<std::string>{"level1\\4.vgz", "level1\\4.vgz",
                                                         "level1\\7.vgz", "level1\\7.vgz"}));
  mark = CallMark();
  Press(kShift, false, false);
  SettleAnnouncements();
  EXPECT_EQ(PlayedSince(mark), (std::vector<std::string>{"level1\\2.vgz", "level1\\2.vgz",
                                                         "level1\\0.vgz", "level1\\0.vgz"}));
  mark = CallMark();
  Press(kI);
  SettleAnnouncements();
  EXPECT_EQ(PlayedSince(mark).size(), 6u);
}

// From 30:40 with the opponent serving, the player's point draws the game and the serve returns to
// the player. This leaves the result stage open.
TEST_F(MatchTest, TabDuringResultIsIgnoredAndEnterCutsTheChain) {
  StartMatch(1);
  SettleAnnouncements();
  ctx->Match.playerPoints = 2;
  ctx->Match.opponentPoints = 3;
  ctx->Match.server = 2;
  ctx->Match.playerServes = false;
  AwardPoint(*ctx, 1);  // drawn: the serve comes back to the player
  ASSERT_TRUE(ctx->AnnounceStages.resultStage);
  size_t mark = CallMark();
  // Tab while the result stage is open must play nothing.
  Press(kTab);
  EXPECT_TRUE(PlayedSince(mark).empty());

  // Enter cuts the chain: drawn stops, ballLimit drops to 0 and new_ball plays. The s1 and serv1
  // clips never sound in the next 20 ticks.
  Press(kEnter);  // the player serves after the drawn game
  EXPECT_FALSE(ctx->AnnounceStages.resultStage);
  EXPECT_FALSE(audio.IsSounding("level1\\drawn.vgz"));
  EXPECT_EQ(ctx->ballLimit, 0);
  EXPECT_TRUE(Heard(mark, "level1\\new_ball.vgz"));
  mark = CallMark();
  Tick(20);
  for (const std::string& name : PlayedSince(mark)) {
    EXPECT_NE(name, "level1\\s1.vgz");
    EXPECT_NE(name, "level1\\serv1.vgz");
  }
}

// Games 9:2 plays nothing, yet the gamesStage2 stage still opens. The first AdvanceAnnouncements
// closes it and returns true; the second finds nothing open and returns false.
TEST_F(MatchTest, ValueWithoutClipStillOpensItsStageForOneTick) {
  StartMatch(1);
  SettleAnnouncements();
  const size_t mark = CallMark();
  AnnounceGames(*ctx, 9, 2);
  EXPECT_TRUE(PlayedSince(mark).empty());
  EXPECT_TRUE(ctx->AnnounceStages.gamesStage2);
  EXPECT_TRUE(AdvanceAnnouncements(*ctx));
  EXPECT_FALSE(ctx->AnnounceStages.gamesStage2);
  EXPECT_FALSE(AdvanceAnnouncements(*ctx));
}

}  // namespace
}  // namespace match_test
