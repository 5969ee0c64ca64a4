/*
 * Keeps the match score in ctx.Match and voices it through the echoed clip pairs of match_clips.h.
 * AwardPoint moves the points on and hands a finished game to PlayerWinsGame or OpponentWinsGame,
 * which settle the set and the match and start an announcement. Each Announce function plays one
 * pair and raises its flag in ctx.AnnounceStages. AdvanceAnnouncements, called once per tick,
 * waits while that flag's clip ranges still sound, then lowers the flag and starts the next link,
 * so a result leads on to the set number, the game number and the serve. StopAnnouncements and the
 * keys in MatchScoreKey cut a chain off before another one begins.
 */
#include "game/match/match_score.h"

#include <array>
#include <initializer_list>

#include "game/context/game_context.h"
#include "game/match/match_clips.h"
#include "game/screens/intro_exit.h"
#include "game/screens/score_announcer.h"
#include "platform/keyboard/virtual_keys.h"

namespace ci = clip_index;
namespace vk = platform::vk;

namespace {

// Inclusive runs of clip indices that one announcement kind may be playing.
struct ClipRange {
  // Inclusive: last is the second copy of the last pair in the run, e.g. the results
  // Drawn..OpponentGame span 84..89.
  size_t first;
  size_t last;
};

constexpr std::array<ClipRange, 2> kResultClips = {
    {{ci::kDrawn, ci::kOpponentGame + 1}, {ci::kWonSet, ci::kLostSet + 1}}};
constexpr std::array<ClipRange, 1> kSetNumberClips = {{{ci::kSetOne, ci::kSetOne + 5}}};
constexpr std::array<ClipRange, 2> kGameNumberClips = {
    {{ci::kGameOne, ci::kGameOne + 9}, {ci::kGameSix, ci::kGameSix + 13}}};
// Only the number pairs 0..3 (31..38), since AnnounceSets voices no higher count.
constexpr std::array<ClipRange, 1> kSetsClips = {{{ci::kNumberZero, ci::kNumberZero + 7}}};
// Games may be 0..6 (31..44) or 7 (59..60).
constexpr std::array<ClipRange, 2> kGamesClips = {
    {{ci::kNumberZero, ci::kNumberZero + 13}, {ci::kNumberSeven, ci::kNumberSeven + 1}}};
// Fifteen, thirty and forty, plus the zero pair, which stands for a score of 0.
constexpr std::array<ClipRange, 2> kPointsClips = {
    {{ci::kFifteen, ci::kForty + 1}, {ci::kNumberZero, ci::kNumberZero + 1}}};
// Only StopAnnouncements uses these; no stage waits on them. The serve pairs are here because
// AnnounceServe raises no stage flag.
constexpr std::array<ClipRange, 4> kCrowdAndServeClips = {
    {{ci::kApplauseFirst, ci::kMiss + 1},  // applause and groan
     {ci::kSuccess, ci::kSuccess + 1},
     {ci::kServePlayer, ci::kServeOpponent + 1},
     {ci::kFifteen, ci::kForty + 1}}};

// True as soon as any clip in any range plays; it indexes ctx.MatchClips directly, so every range
// must lie inside the loaded set.
template <size_t N>
bool AnyPlaying(GameContext& ctx, const std::array<ClipRange, N>& ranges) {
  for (const ClipRange& range : ranges) {
    for (size_t i = range.first; i <= range.last; ++i) {
      if (SoundIsPlaying(ctx.MatchClips[i])) return true;
    }
  }
  return false;
}

template <size_t N>
void StopRanges(GameContext& ctx, const std::array<ClipRange, N>& ranges) {
  for (const ClipRange& range : ranges) {
    for (size_t i = range.first; i <= range.last; ++i) SoundStop(ctx.MatchClips[i]);
  }
}

// The number clips 0..7; the first copy of the pair.
size_t NumberPair(int32_t value) {
  // For example, 3 gives 31 + 6 = 37. The pair for 7 stands apart at 59, and any other value,
  // negatives included, gives kNoPair.
  if (value >= 0 && value <= 6) return ci::kNumberZero + 2 * size_t(value);
  if (value == 7) return ci::kNumberSeven;
  return kNoPair;
}

// Against a partner a count of 7 games is not voiced.
size_t GamesPair(const GameContext& ctx, int32_t value) {
  if (ctx.partnerMatchRunning && value == 7) return kNoPair;
  return NumberPair(value);
}

// Points count 0..3 as the tennis calls; 4 is never voiced, because AwardPoint settles the game
// first.
size_t PointsPair(int32_t value) {
  switch (value) {
    case 0:
      return ci::kNumberZero;
    case 1:
      return ci::kFifteen;
    case 2:
      return ci::kThirty;
    case 3:
      return ci::kForty;
    default:
      return kNoPair;
  }
}

// Game gameNumber + 1, from game 1 to game 12.
size_t GameNumberPair(int32_t gameNumber) {
  // Indices 0..4 count from kGameOne and 5..11 from kGameSix: 4 gives 53 (game 5), 5 gives 64
  // (game 6) and 11 gives 76 (game 12).
  if (gameNumber >= 0 && gameNumber < 5) return ci::kGameOne + 2 * size_t(gameNumber);
  if (gameNumber >= 5 && gameNumber < 12) return ci::kGameSix + 2 * size_t(gameNumber - 5);
  return kNoPair;
}

size_t SetNumberPair(int32_t setsPlayed) {
  // setsPlayed 0, 1 or 2 gives 90, 92 or 94.
  if (setsPlayed >= 0 && setsPlayed < 3) return ci::kSetOne + 2 * size_t(setsPlayed);
  return kNoPair;
}

size_t ResultPair(ResultKind kind) {
  switch (kind) {
    case ResultKind::Drawn:
      return ci::kDrawn;
    case ResultKind::PlayerGame:
      return ci::kPlayerGame;
    case ResultKind::OpponentGame:
      return ci::kOpponentGame;
    case ResultKind::PlayerSet:
      return ci::kWonSet;
    case ResultKind::OpponentSet:
      return ci::kLostSet;
  }
  return kNoPair;
}

// PlayEcho returns only after the echo delay, so the flag goes up once both copies have started;
// it goes up for kNoPair too.
void Voice(GameContext& ctx, size_t pair, bool& stage) {
  PlayEcho(ctx, PairAt(ctx, pair));
  stage = true;
}

void SwitchServer(MatchScore& score) {
  // Any server value other than 1 becomes 1, and playerServes always follows it.
  score.server = score.server == 1 ? 2 : 1;
  score.playerServes = score.server == 1;
}

// -1: the rally waits for the player's serve; 0: the opponent serves by itself.
void SetNextServe(GameContext& ctx) {
  // OpponentLaunch skips a launch while BallsInFlight exceeds ballLimit. At -1 it never launches;
  // at 0 it launches only with no ball in flight.
  ctx.ballLimit = ctx.Match.playerServes ? -1 : 0;
}

void EndMatch(GameContext& ctx) {
  const MatchScore& score = ctx.Match;
  // Equal sets count as a loss. Only a win writes OnlineScore; otherwise it keeps its value.
  if (score.playerSets > score.opponentSets) {
    ctx.EndingKind = 20;
    ctx.Score = uint32_t(score.playerSets);
    ctx.OnlineScore = uint32_t(score.playerSets);
  } else {
    ctx.EndingKind = 30;
    ctx.Score = 0;
  }
  LeaveComputerMatch(ctx);
}

void NextGame(GameContext& ctx, ResultKind result) {
  MatchScore& score = ctx.Match;
  // The server changes after every game. AwardPoint sets the next serve once this returns.
  score.playerPoints = score.opponentPoints = 0;
  SwitchServer(score);
  AnnounceResult(ctx, result);
}

// 6:6 in games never stands: the set goes back to 5:5, the next game is game 11.
bool SetBackFromSixAll(MatchScore& score) {
  // Runs after the game was added and before the set test. gameNumber stays the sum of both game
  // counts, so a set ends only at 6:0 to 6:4 or at 7:5.
  if (score.playerGames != 6 || score.opponentGames != 6) return false;
  score.playerGames = score.opponentGames = 5;
  score.gameNumber = 10;
  return true;
}

void CloseSet(MatchScore& score) {
  // setsPlayed counts closed sets; gameNumber 0 makes the next AnnounceGameNumber voice game 1.
  score.setsPlayed += 1;
  score.gameNumber = 0;
  score.playerGames = score.opponentGames = 0;
  score.playerPoints = score.opponentPoints = 0;
}

// False when the match ended with this game.
bool PlayerWinsGame(GameContext& ctx) {
  MatchScore& score = ctx.Match;
  score.gameNumber += 1;
  score.playerGames += 1;
  // A set closes at 6 games with a lead of two: 6:4 closes it, 6:5 goes on, 7:5 closes it, and 6:6
  // never reaches the test.
  if (SetBackFromSixAll(score)) {
    NextGame(ctx, ResultKind::PlayerGame);
  } else if (score.playerGames >= 6 && score.playerGames - score.opponentGames >= 2 &&
             score.opponentGames <= 5) {
    CloseSet(score);
    score.playerSets += 1;
    // Three sets are always played, whatever the sets stand at; the player's last set is counted
    // before EndMatch compares.
    if (score.setsPlayed == 3) {
      EndMatch(ctx);
      return false;
    }
    // A set result switches the server as well, so the serve alternates across set boundaries just
    // as across games.
    SwitchServer(score);
    AnnounceResult(ctx, ResultKind::PlayerSet);
  } else {
    NextGame(ctx, ResultKind::PlayerGame);
  }
  return true;
}

bool OpponentWinsGame(GameContext& ctx) {
  MatchScore& score = ctx.Match;
  score.gameNumber += 1;
  score.opponentGames += 1;
  if (SetBackFromSixAll(score)) {
    NextGame(ctx, ResultKind::OpponentGame);
  } else if (score.opponentGames >= 6 && score.opponentGames - score.playerGames >= 2 &&
             score.playerGames <= 5) {
    CloseSet(score);
    // The last set is not counted: with three sets played the verdict is the same.
    if (score.setsPlayed == 3) {
      EndMatch(ctx);
      return false;
    }
    score.opponentSets += 1;
    SwitchServer(score);
    AnnounceResult(ctx, ResultKind::OpponentSet);
  } else {
    NextGame(ctx, ResultKind::OpponentGame);
  }
  return true;
}

}  // namespace

void ResetMatchScore(GameContext& ctx) {
  ctx.Match = MatchScore{};
}

void AwardPoint(GameContext& ctx, int winner) {
  MatchScore& score = ctx.Match;
  if (winner == kPlayerSide) {
    score.playerPoints += 1;
  } else {
    score.opponentPoints += 1;
  }
  // There is no advantage: a side reaches 4 only from 3 while the other has at most 2, since 3:3
  // is caught here first, so games end 4:0, 4:1 or 4:2.
  if (score.playerPoints == 3 && score.opponentPoints == 3) {
    // 40:40 is a drawn game, replayed with the other server.
    score.playerPoints = score.opponentPoints = 0;
    SwitchServer(score);
    SetNextServe(ctx);
    AnnounceResult(ctx, ResultKind::Drawn);
    return;
  }
  // The player's count is voiced first, and AdvanceAnnouncements then voices the opponent's as
  // stage 2; 2:1 is heard as thirty, then fifteen.
  if (score.playerPoints <= 3 && score.opponentPoints <= 3) {
    AnnouncePoints(ctx, score.playerPoints, 1);
    SetNextServe(ctx);
    return;
  }
  // Only one side can be at 4 here. No serve is set once EndMatch has left the match.
  const bool goesOn = score.playerPoints == 4 ? PlayerWinsGame(ctx) : OpponentWinsGame(ctx);
  if (goesOn) SetNextServe(ctx);
}

void AnnouncePoints(GameContext& ctx, int32_t value, int stage) {
  AnnounceStage& s = ctx.AnnounceStages;
  Voice(ctx, PointsPair(value), stage == 1 ? s.pointsStage1 : s.pointsStage2);
}

void AnnounceGames(GameContext& ctx, int32_t value, int stage) {
  AnnounceStage& s = ctx.AnnounceStages;
  Voice(ctx, GamesPair(ctx, value), stage == 1 ? s.gamesStage1 : s.gamesStage2);
}

void AnnounceSets(GameContext& ctx, int32_t value, int stage) {
  AnnounceStage& s = ctx.AnnounceStages;
  // Counts above 3 and below 0 are not voiced, which matches kSetsClips.
  Voice(ctx, value <= 3 ? NumberPair(value) : kNoPair, stage == 1 ? s.setsStage1 : s.setsStage2);
}

void AnnounceResult(GameContext& ctx, ResultKind kind) {
  Voice(ctx, ResultPair(kind), ctx.AnnounceStages.resultStage);
}

void AnnounceSetNumber(GameContext& ctx) {
  // Voices the set about to be played: setsPlayed 0 is set one. After three sets it gives kNoPair.
  Voice(ctx, SetNumberPair(ctx.Match.setsPlayed), ctx.AnnounceStages.setNumberStage);
}

void AnnounceGameNumber(GameContext& ctx) {
  Voice(ctx, GameNumberPair(ctx.Match.gameNumber), ctx.AnnounceStages.gameNumberStage);
}

void AnnounceServe(GameContext& ctx) {
  // Against a partner the link says who serves.
  const bool playerServes = ctx.partnerMatchRunning ? ctx.iServe != 0 : ctx.Match.playerServes;
  const size_t pair = playerServes ? ci::kServePlayer : ci::kServeOpponent;
  PlayEcho(ctx, PairAt(ctx, pair));
}

void ClearAnnouncementStages(GameContext& ctx) {
  // Lowers every stage flag but stops no clip; StopAnnouncements does both.
  ctx.AnnounceStages = AnnounceStage{};
  ctx.crowdMissPlaying = false;
  ctx.crowdCheerPlaying = false;
}

void StopAnnouncements(GameContext& ctx) {
  // Against a partner a result already being heard is left to finish: it
  // freezes the rally and leads on to who serves next.
  const bool keepResult = ctx.partnerMatchRunning;
  // Read before ClearAnnouncementStages lowers it, so that the flag can be restored below.
  const bool resultStage = ctx.AnnounceStages.resultStage;
  ClearAnnouncementStages(ctx);
  StopScoreVoice(ctx);
  StopRanges(ctx, kGameNumberClips);
  StopRanges(ctx, kGamesClips);
  StopRanges(ctx, kCrowdAndServeClips);
  StopRanges(ctx, kSetNumberClips);
  if (keepResult) {
    ctx.AnnounceStages.resultStage = resultStage;
  } else {
    StopRanges(ctx, kResultClips);
  }
}

bool AdvanceAnnouncements(GameContext& ctx) {
  // The crowd flags drop once PairPlaying reports their pair silent. They hold keys back through
  // BusyForKeys and never use up the tick.
  if (ctx.crowdMissPlaying && !PairPlaying(ctx, ci::kMiss)) ctx.crowdMissPlaying = false;
  if (ctx.crowdCheerPlaying && !PairPlaying(ctx, ci::kSuccess)) ctx.crowdCheerPlaying = false;

  AnnounceStage& s = ctx.AnnounceStages;
  const MatchScore& score = ctx.Match;
  // Each call looks only at the first open flag in this order. While that flag's range sounds, the
  // tick is used up. Once the range is silent, the flag drops, the next link starts, and the tick
  // still counts as used. The stage-2 links and the serve end their chains.
  if (s.resultStage) {
    if (AnyPlaying(ctx, kResultClips)) return true;
    s.resultStage = false;
    AnnounceSetNumber(ctx);
  } else if (s.setNumberStage) {
    if (AnyPlaying(ctx, kSetNumberClips)) return true;
    s.setNumberStage = false;
    AnnounceGameNumber(ctx);
  } else if (s.gameNumberStage) {
    if (AnyPlaying(ctx, kGameNumberClips)) return true;
    s.gameNumberStage = false;
    AnnounceServe(ctx);
  } else if (s.setsStage1) {
    if (AnyPlaying(ctx, kSetsClips)) return true;
    s.setsStage1 = false;
    AnnounceSets(ctx, score.opponentSets, 2);
  } else if (s.setsStage2) {
    if (AnyPlaying(ctx, kSetsClips)) return true;
    s.setsStage2 = false;
  } else if (s.gamesStage1) {
    if (AnyPlaying(ctx, kGamesClips)) return true;
    s.gamesStage1 = false;
    AnnounceGames(ctx, score.opponentGames, 2);
  } else if (s.gamesStage2) {
    if (AnyPlaying(ctx, kGamesClips)) return true;
    s.gamesStage2 = false;
  } else if (s.pointsStage1) {
    if (AnyPlaying(ctx, kPointsClips)) return true;
    s.pointsStage1 = false;
    AnnouncePoints(ctx, score.opponentPoints, 2);
  } else if (s.pointsStage2) {
    if (AnyPlaying(ctx, kPointsClips)) return true;
    s.pointsStage2 = false;
  } else {
    // False only when every stage flag is down.
    return false;
  }
  return true;
}

bool BusyForKeys(const GameContext& ctx) {
  // The crowd flags belong to the computer match, the pending points to the
  // partner match; each stays clear in the other.
  return ctx.crowdMissPlaying || ctx.crowdCheerPlaying || ctx.AnnounceStages.resultStage ||
         ctx.lostPointPending || ctx.wonPointPending;
}

namespace {

constexpr int32_t kEchoStep = 100;
constexpr int32_t kEchoMax = 400;

}  // namespace

bool MatchScoreKey(GameContext& ctx, uint32_t key, bool leftSide) {
  if (key == vk::Letter('E')) {
    // Steps of 100 ms that wrap after 400, so 300 becomes 400 and 400 becomes 0. This works even
    // while BusyForKeys holds.
    ctx.EchoDelay = ctx.EchoDelay >= kEchoMax ? 0 : ctx.EchoDelay + kEchoStep;
    return true;
  }
  if (key != vk::kTab && key != vk::kShift && key != vk::Letter('I')) return false;
  // A busy match swallows the key rather than passing it on to later handlers.
  if (BusyForKeys(ctx)) return true;
  // The running chain is cut off so the new one is not talked over.
  StopAnnouncements(ctx);
  const MatchScore& score = ctx.Match;
  if (key == vk::kTab) {
    AnnouncePoints(ctx, score.playerPoints, 1);
  } else if (key == vk::Letter('I')) {
    AnnounceSetNumber(ctx);
  } else if (leftSide) {
    AnnounceGames(ctx, score.playerGames, 1);
  } else {
    AnnounceSets(ctx, score.playerSets, 1);
  }
  return true;
}

void LeaveComputerMatch(GameContext& ctx) {
  // Announcements are stopped while the clip set still exists; the set is released before the
  // ending plays.
  ctx.TimerActive = 0;
  StopAnnouncements(ctx);
  ctx.GameState = StateGameOver;
  ReleaseMatchClips(ctx);
  PlayEndingSound(ctx);
}
