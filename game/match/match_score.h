#pragma once

#include <cstdint>

struct GameContext;

// The side that wins a point.
constexpr int kPlayerSide = 1;
constexpr int kOpponentSide = 2;

enum class ResultKind {
  Drawn = 0,
  PlayerGame = 1,
  OpponentGame = 2,
  PlayerSet = 3,
  OpponentSet = 4
};

// The score at the first serve: all 0, the player serving.
void ResetMatchScore(GameContext& ctx);
// One point to `winner` (1 the player, anything else the opponent); settles
// game, set and match, voices the score and sets who puts the next ball in.
// After the third set it ends the match.
void AwardPoint(GameContext& ctx, int winner);

void AnnouncePoints(GameContext& ctx, int32_t value, int stage);
void AnnounceGames(GameContext& ctx, int32_t value, int stage);
void AnnounceSets(GameContext& ctx, int32_t value, int stage);
void AnnounceResult(GameContext& ctx, ResultKind kind);
void AnnounceSetNumber(GameContext& ctx);
void AnnounceGameNumber(GameContext& ctx);
void AnnounceServe(GameContext& ctx);
void StopAnnouncements(GameContext& ctx);
void ClearAnnouncementStages(GameContext& ctx);
// Moves the announcement chain on by one stage. True when the tick is used up
// by an open stage, so the rally stands still.
bool AdvanceAnnouncements(GameContext& ctx);
// While the crowd or a result speaks, most match keys wait.
bool BusyForKeys(const GameContext& ctx);

// Tab, Shift, I and E. True when the key was one of them.
bool MatchScoreKey(GameContext& ctx, uint32_t key, bool leftSide);

// Every way out of the match against the computer: the third set, Escape and
// the save. Silences and releases the clip set and plays the ending.
void LeaveComputerMatch(GameContext& ctx);
