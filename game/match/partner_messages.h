#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "game/match/match_areas.h"

struct GameContext;

// The channels of the partner link the match speaks on.
namespace partner_channel {
constexpr int kGame = 0;    // score and quit
constexpr int kEvent = 3;   // misses, falls, getting up
constexpr int kPause = 4;   // pause and resume
constexpr int kStroke = 5;  // the ball on its way
constexpr int kServe = 6;   // who serves next
}  // namespace partner_channel

// The game of the player who lost a point decides it: the point goes to the
// partner by the rules of the match, and the new score goes across.
void AwardPointToPartner(GameContext& ctx);
// "^" and nine digits, written in the receiver's view; the score is adopted.
void ReceiveScore(GameContext& ctx, std::string_view text);
// The received score gave the player a point: voice it, close the game, the
// set, or the match.
void SettleWonPoint(GameContext& ctx);
// The serve goes to the other player, who is told. False when the partner
// could not be told (ConnectionFailed has run).
bool ToggleServe(GameContext& ctx);
// "*3kz": the partner swung at nothing (k 1), fell (2) or got up (3) in zone
// z of the partner's court.
void ReceivePartnerEvent(GameContext& ctx, std::string_view text);

// The score message for the partner, from this game's score.
std::string ComposeScoreMessage(const MatchScore& score);
// The score a message carries, in the receiver's view. Characters that are
// not digits read as 0; nothing when a value lies outside what a match can
// reach, so that a damaged or hostile message cannot break the match.
std::optional<MatchScore> ParseScoreMessage(std::string_view text);
// The zone of the court the player stands in, as the partner hears it: 0
// left of -2000, 1 the middle, 2 right of 2000; -1 exactly on -2000 or 2000.
int ZoneDigit(int32_t playerX);
