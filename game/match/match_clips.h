#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/sound/sound.h"

struct GameContext;

// Indices into the match clip set. They are also written into the saved
// match, so they never move.
namespace clip_index {
constexpr size_t kBackground = 0;
constexpr size_t kRun = 1;
constexpr size_t kFall = 2;
constexpr size_t kUp = 3;
constexpr size_t kSideLine = 4;
constexpr size_t kMiddle = 5;
constexpr size_t kOpponentBlow = 6;
constexpr size_t kSwingAtNothing = 7;
constexpr size_t kApplauseFirst = 8;
constexpr size_t kApplauseCount = 4;
constexpr size_t kMiss = 12;
constexpr size_t kNewBall = 14;
constexpr size_t kPause = 15;
constexpr size_t kBallFirst = 16;
constexpr size_t kServePlayer = 27;
constexpr size_t kServeOpponent = 29;
constexpr size_t kNumberZero = 31;  // 0..6 in pairs from here
constexpr size_t kGameOne = 45;     // game 1..5 in pairs from here
constexpr size_t kOut = 55;
constexpr size_t kSuccess = 57;
constexpr size_t kNumberSeven = 59;
constexpr size_t kStrokeLeft = 61;
constexpr size_t kStrokeStraight = 62;
constexpr size_t kStrokeRight = 63;
constexpr size_t kGameSix = 64;  // game 6..12 in pairs from here
constexpr size_t kFifteen = 78;
constexpr size_t kThirty = 80;
constexpr size_t kForty = 82;
constexpr size_t kDrawn = 84;
constexpr size_t kPlayerGame = 86;
constexpr size_t kOpponentGame = 88;
constexpr size_t kSetOne = 90;  // set 1..3 in pairs from here
constexpr size_t kWonSet = 96;
constexpr size_t kLostSet = 98;
// The partner match's own clips, after the 100 of the match.
constexpr size_t kPartnerPause = 100;
constexpr size_t kLostConnection = 101;
}  // namespace clip_index

// An announcement clip loaded twice, so the left copy can start while the
// right one still plays.
struct ClipPair {
  Sound right;
  Sound left;
};

// No pair: a value without a clip.
constexpr size_t kNoPair = SIZE_MAX;

// The file of clip `index` of the set, relative to the game folder.
std::string_view MatchClipName(size_t index);

// Creates the 3D listener and loads the 100 clips. On any failure everything
// created so far is released and the answer is false.
bool LoadMatchClips(GameContext& ctx);
// The partner match's set of 102: the match's clips with the partner's voice
// where the partner is meant, plain balls, and its two clips of its own.
std::string_view PartnerClipName(size_t index);
bool LoadPartnerClips(GameContext& ctx);
void StopMatchClips(GameContext& ctx);
// Stops, then releases every clip and the listener (of either set).
void ReleaseMatchClips(GameContext& ctx);

Sound MatchClip(GameContext& ctx, size_t index);
// The pair starting at `first`; an empty pair for kNoPair.
ClipPair PairAt(GameContext& ctx, size_t first);
bool PairPlaying(GameContext& ctx, size_t first);

// Right copy, EchoDelay ms of silence on the game's thread, then the left copy.
void PlayEcho(GameContext& ctx, ClipPair pair);
// The blocking waits of the match go through the platform's clock.
void MatchWait(uint32_t milliseconds);
