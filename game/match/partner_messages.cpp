#include "game/match/partner_messages.h"

#include <array>
#include <cstdio>

#include "game/context/game_context.h"
#include "game/match/match_clips.h"
#include "game/match/match_score.h"
#include "game/match/partner_match.h"
#include "game/match/partner_record.h"
#include "game/partner/partner_link.h"

namespace ci = clip_index;

namespace {

constexpr size_t kScoreDigits = 9;
constexpr int32_t kMaxPoints = 4;
constexpr int32_t kMaxGames = 7;
constexpr int32_t kMaxSets = 3;
constexpr int32_t kMatchSets = 3;
constexpr int32_t kEventVolume = -1300;
constexpr int32_t kZoneBorder = 2000;
constexpr int32_t kEventPan = 3000;

void SetServeReady(GameContext& ctx) {
  ctx.serveReady = ctx.iServe ? -1 : 0;
}

// The digit at `position` of the message; anything else reads as 0.
int32_t DigitAt(std::string_view text, size_t position) {
  if (position >= text.size()) return 0;
  const char c = text[position];
  return c >= '0' && c <= '9' ? c - '0' : 0;
}

// 20 for a victory, 40 for a defeat by the partner; the sets are the score.
void DecideMatch(GameContext& ctx) {
  const MatchScore& score = ctx.Match;
  ctx.Score = uint32_t(score.playerSets);
  if (score.playerSets > score.opponentSets) {
    ctx.EndingKind = 20;
    ctx.OnlineScore = uint32_t(score.playerSets);
  } else {
    ctx.EndingKind = 40;
  }
}

bool SendScore(GameContext& ctx, const std::string& message) {
  return SendToPartner(ctx, partner_channel::kGame, message);
}

// The partner won the game that the point ended. False when the match was
// decided (the last message has gone out) or the partner could not be told.
bool PartnerWinsGame(GameContext& ctx, std::string& message) {
  MatchScore& s = ctx.Match;
  s.opponentGames += 1;
  s.gameNumber += 1;
  message = ComposeScoreMessage(s);
  if (s.playerGames == 6 && s.opponentGames == 6) {
    // 6:6 goes back to 5:5, and the next game is game 11.
    s.playerPoints = s.opponentPoints = 0;
    s.playerGames = s.opponentGames = 5;
    s.gameNumber = 10;
    message = ComposeScoreMessage(s);
  } else if (s.opponentGames >= 6 && s.opponentGames - s.playerGames >= 2 && s.playerGames <= 5) {
    s.opponentSets += 1;
    s.setsPlayed += 1;
    message = ComposeScoreMessage(s);
    s.gameNumber = 0;
    s.playerGames = s.opponentGames = s.playerPoints = s.opponentPoints = 0;
    if (s.setsPlayed == kMatchSets) {
      DecideMatch(ctx);
      // The partner's game ends the match when it has the score, and says so.
      if (SendScore(ctx, message)) SavePartnerRecord(ctx);
      return false;
    }
    if (!ToggleServe(ctx)) return false;
    AnnounceResult(ctx, ResultKind::OpponentSet);
    return true;
  }
  s.playerPoints = s.opponentPoints = 0;
  if (!ToggleServe(ctx)) return false;
  AnnounceResult(ctx, ResultKind::OpponentGame);
  return true;
}

// The player won the last set: the match is over at this game, and the
// partner's game is told to end too.
void EndWonMatch(GameContext& ctx) {
  DecideMatch(ctx);
  SetServeReady(ctx);
  // The record is kept before the link goes, which ends the right to keep it.
  SavePartnerRecord(ctx);
  LeavePartnerMatch(ctx);
  ChannelSend(ctx, partner_channel::kGame, "&");
  NetworkTeardown(ctx);
}

int32_t EventPan(int zone, int32_t x) {
  switch (zone) {
    case 0:  // the partner's left is the receiver's right
      return x > kZoneBorder ? 0 : kEventPan;
    case 1:
      if (x < -kZoneBorder) return kEventPan;
      if (x > kZoneBorder) return -kEventPan;
      return 0;  // on a border as in the middle: straight ahead
    default:
      return x < -kZoneBorder ? 0 : -kEventPan;
  }
}

size_t EventClip(char event) {
  switch (event) {
    case '1':
      return ci::kSwingAtNothing;
    case '2':
      return ci::kFall;
    case '3':
      return ci::kUp;
    default:
      return kNoPair;
  }
}

}  // namespace

int ZoneDigit(int32_t playerX) {
  if (playerX < -kZoneBorder) return 0;
  if (playerX > kZoneBorder) return 2;
  if (playerX > -kZoneBorder && playerX < kZoneBorder) return 1;
  return -1;
}

std::string ComposeScoreMessage(const MatchScore& s) {
  std::array<char, 32> text{};
  const char* format = s.gameNumber < 10 ? "^%d%d0%d%d%d%d%d%d" : "^%d%d%d%d%d%d%d%d";
  std::snprintf(text.data(), text.size(), format, s.opponentPoints, s.playerPoints, s.gameNumber,
                s.opponentGames, s.playerGames, s.setsPlayed, s.opponentSets, s.playerSets);
  return text.data();
}

std::optional<MatchScore> ParseScoreMessage(std::string_view text) {
  std::array<int32_t, kScoreDigits> d{};
  for (size_t i = 0; i < kScoreDigits; ++i) d[i] = DigitAt(text, i + 1);
  MatchScore s;
  s.playerPoints = d[0];
  s.opponentPoints = d[1];
  s.gameNumber = d[2] * 10 + d[3];
  s.playerGames = d[4];
  s.opponentGames = d[5];
  s.setsPlayed = d[6];
  s.playerSets = d[7];
  s.opponentSets = d[8];
  if (s.playerPoints > kMaxPoints || s.opponentPoints > kMaxPoints) return std::nullopt;
  if (s.playerGames > kMaxGames || s.opponentGames > kMaxGames) return std::nullopt;
  if (s.setsPlayed > kMaxSets || s.playerSets > kMaxSets || s.opponentSets > kMaxSets) {
    return std::nullopt;
  }
  return s;
}

bool ToggleServe(GameContext& ctx) {
  ctx.iServe = ctx.iServe ? 0 : 1;
  return SendToPartner(ctx, partner_channel::kServe, ctx.iServe ? "$2" : "$1");
}

void AwardPointToPartner(GameContext& ctx) {
  if (!PartnerMatchRunning(ctx)) return;
  MatchScore& s = ctx.Match;
  ClearBall(ctx);
  s.opponentPoints += 1;
  std::string message = ComposeScoreMessage(s);
  if (s.playerPoints == 3 && s.opponentPoints == 3) {
    // A drawn game is played again with the other server; the message still
    // carries 3 and 3 so that the partner's game hears it drawn as well.
    s.playerPoints = s.opponentPoints = 0;
    if (!ToggleServe(ctx)) return;
    SetServeReady(ctx);
    AnnounceResult(ctx, ResultKind::Drawn);
    SendScore(ctx, message);
    return;
  }
  if (s.opponentPoints >= 4 && !PartnerWinsGame(ctx, message)) return;
  SetServeReady(ctx);
  if (!SendScore(ctx, message)) return;
  if (s.playerPoints > 0 || s.opponentPoints > 0) AnnouncePoints(ctx, s.playerPoints, 1);
  SavePartnerRecord(ctx);
}

void ReceiveScore(GameContext& ctx, std::string_view text) {
  if (!PartnerMatchRunning(ctx)) return;
  const std::optional<MatchScore> received = ParseScoreMessage(text);
  if (!received) return;
  MatchScore& s = ctx.Match;
  s.playerPoints = received->playerPoints;
  s.opponentPoints = received->opponentPoints;
  s.gameNumber = received->gameNumber;
  s.playerGames = received->playerGames;
  s.opponentGames = received->opponentGames;
  s.setsPlayed = received->setsPlayed;
  s.playerSets = received->playerSets;
  s.opponentSets = received->opponentSets;
  if (s.playerPoints < 4) {
    PartnerWinPointEffects(ctx);
  } else {
    // The ball that was flying away is left to fade.
    SettleWonPoint(ctx);
    if (!PartnerMatchRunning(ctx)) return;  // the match is over; its record is kept
  }
  ctx.partnerBallSpeed = 15;
  SetServeReady(ctx);
  SavePartnerRecord(ctx);
}

void SettleWonPoint(GameContext& ctx) {
  if (!PartnerMatchRunning(ctx)) return;
  MatchScore& s = ctx.Match;
  if (s.playerPoints == 3 && s.opponentPoints == 3) {
    // The partner's game hands over the serve.
    s.playerPoints = s.opponentPoints = 0;
    SetServeReady(ctx);
    AnnounceResult(ctx, ResultKind::Drawn);
    return;
  }
  if (s.playerPoints <= 3) {
    AnnouncePoints(ctx, s.playerPoints, 1);
    ctx.serveReady = -1;
    return;
  }
  if (s.playerGames >= 6 && s.playerGames - s.opponentGames >= 2 && s.opponentGames <= 5) {
    s.gameNumber = 0;
    s.playerGames = s.opponentGames = s.playerPoints = s.opponentPoints = 0;
    if (s.setsPlayed >= kMatchSets) {
      EndWonMatch(ctx);
      return;
    }
    AnnounceResult(ctx, ResultKind::PlayerSet);
    SetServeReady(ctx);
    return;
  }
  s.playerPoints = s.opponentPoints = 0;
  AnnounceResult(ctx, ResultKind::PlayerGame);
  SetServeReady(ctx);
}

void ReceivePartnerEvent(GameContext& ctx, std::string_view text) {
  if (!PartnerMatchRunning(ctx) || text.size() < 4) return;
  const char zone = text[3];
  if (zone < '0' || zone > '2') return;
  const size_t clip = EventClip(text[2]);
  if (clip == kNoPair) return;
  SoundPlay(MatchClip(ctx, clip), EventPan(zone - '0', ctx.playerX), kEventVolume);
}
