#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct GameContext;

// Numbers, scores and logins said by chaining recorded clips of ScoreClips.

// Clip indices of ScoreClips used as words. Indices 0 to 20 say the numbers
// 0 to 20 and 21 to 27 the tens 30 to 90.
enum ScoreClipIndex : int32_t {
  Hundred = 28,
  Thousand = 29,
  FinalScoreLeadIn = 30,
  PointsWord = 33,
  MadeIt = 36,
  NotEnough = 37,
  LetterBase = 38,
};

// The end of a phrase in SayQueue.
constexpr int32_t kSayEnd = -1;

// The largest score the bank's words can say: the hundred-thousands count is
// said like any number below 100, and there is no word for anything larger
// (no "million"). A larger score is not said at all rather than said wrong.
constexpr int64_t kLargestSaidScore = 9'999'999;

// The files of ScoreClips, in index order.
extern const std::array<std::string, 64> kScoreClipNames;

// Loaded once at startup; false (with nothing left loaded) when any clip is missing.
bool LoadScoreClips(GameContext& ctx);
void ReleaseScoreClips(GameContext& ctx);
// Stops every clip of the bank.
void StopScoreVoice(GameContext& ctx);
// Stops the numbers, the words and the lead-ins, but not the letters.
void SpellStop(GameContext& ctx);

// Fills SayQueue with the final-score phrase for a value. False, with the
// queue empty, for a value above kLargestSaidScore.
bool ComposeScore(GameContext& ctx, int64_t value);

// The screen of StateFinalScore; the caller has set GameState already. A
// score that cannot be said goes straight back to the main menu.
void StartFinalScore(GameContext& ctx);
void FinalScoreTick(GameContext& ctx);
void FinalScoreKey(GameContext& ctx, uint32_t key);

// Spells a text clip by clip: digits and lower-case letters; the spelling ends
// at the first other character. The caller calls SpellStep on its ticks.
void SpellOut(GameContext& ctx, std::string_view text);
// Moves a spelling on by at most one clip; false once it is over.
bool SpellStep(GameContext& ctx);

// "Made it" and the place, waiting for both to end.
void SayPlace(GameContext& ctx, int32_t place);
// The phrase for a score that did not reach the list, waiting for its end.
void SayNotEnough(GameContext& ctx);
// Plays clip n once without waiting; indices outside the bank say nothing.
void SayNumberClip(GameContext& ctx, int n);
