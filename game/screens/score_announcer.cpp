/*
 * Says numbers, scores and logins by filling SayQueue with indices into the 64-clip ScoreClips
 * bank, ended by kSayEnd. FinalScoreTick or SpellStep then plays the entries one after another,
 * moving SayCursor on whenever the current clip has gone silent. SayQueue and SayCursor are
 * shared, so a score phrase and a spelling overwrite each other.
 */
#include "game/screens/score_announcer.h"

#include <algorithm>

#include "game/context/game_context.h"
#include "game/screens/main_menu.h"
#include "game/screens/spoken_menu.h"
#include "game/sound/bank.h"
#include "platform/keyboard/virtual_keys.h"

namespace {

constexpr int32_t kFirstTensClip = 21;  // the clip of 30
// A tens digit d maps to clip d + 18: 3 gives 21, the clip of 30, and 2 gives 20, the clip of the
// number 20 itself.
constexpr int32_t kTensToClip = 18;     // tens digit + 18 = its clip (2 gives the clip of 20)
constexpr int32_t kWordsEnd = LetterBase;
constexpr uint32_t kPauseAfterScoreMs = 1000;

using SayQueueArray = decltype(GameContext::SayQueue);

// The layout is 0 to 20 numbers, 21 to 27 tens, 28 to 37 words and lead-ins, and 38 to 63 the
// letters A to Z, and 38 + 26 fills all 64 slots.
std::array<std::string, 64> MakeScoreClipNames() {
  std::array<std::string, 64> names;
  for (int32_t n = 0; n <= 20; ++n) names[size_t(n)] = "score\\" + std::to_string(n) + ".vgz";
  for (int32_t tens = 3; tens <= 9; ++tens) {
    names[size_t(kFirstTensClip + tens - 3)] = "score\\" + std::to_string(tens * 10) + ".vgz";
  }
  names[Hundred] = "score\\hundred.vgz";
  names[Thousand] = "score\\thousand.vgz";
  names[FinalScoreLeadIn] = "score\\say_final_score.vgz";
  names[31] = "score\\score_arrows.vgz";
  names[32] = "score\\your_current_score.vgz";
  names[PointsWord] = "score\\say_points.vgz";
  names[34] = "score\\SayLivesRemaining.vgz";
  names[35] = "game\\return_to_menu.vgz";
  names[MadeIt] = "game\\made_it.vgz";
  names[NotEnough] = "game\\not_enough.vgz";
  for (int32_t letter = 0; letter < 26; ++letter) {
    names[size_t(LetterBase + letter)] = std::string("score\\") + char('A' + letter) + ".vgz";
  }
  return names;
}

// An empty handle for anything that is not a clip of the bank.
Sound ScoreClip(const GameContext& ctx, int32_t index) {
  // This covers kSayEnd (-1), so the end of a phrase or an unknown place plays nothing.
  if (index < 0 || size_t(index) >= ctx.ScoreClips.size()) return {};
  return ctx.ScoreClips[size_t(index)];
}

// The entry at a queue position; past the last entry the phrase is over.
int32_t SayEntry(const GameContext& ctx, int32_t position) {
  if (position < 0 || size_t(position) >= ctx.SayQueue.size()) return kSayEnd;
  return ctx.SayQueue[size_t(position)];
}

// Appends the words for a number from 0 to 99: one clip up to 19, else the
// tens and then the units when there are any.
void AppendBelowHundred(SayQueueArray& queue, size_t& p, int64_t n) {
  // For example, 47 gives 4 + 18 = 24 (the clip of 40) and then 7; for 40 the units clip is left
  // out.
  if (n > 19) {
    queue[p++] = int32_t(n / 10 + kTensToClip);
    if (n % 10 > 0) queue[p++] = int32_t(n % 10);
  } else {
    queue[p++] = int32_t(n);
  }
}

// Digits say their number, lower-case letters their letter; nothing else has a clip.
int32_t SpelledClip(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return LetterBase + (c - 'a');
  return kSayEnd;
}

}  // namespace

const std::array<std::string, 64> kScoreClipNames = MakeScoreClipNames();

bool LoadScoreClips(GameContext& ctx) {
  std::array<std::string_view, 64> names;
  std::copy(kScoreClipNames.begin(), kScoreClipNames.end(), names.begin());
  return LoadBank(ctx, ctx.ScoreClips, names);
}

void ReleaseScoreClips(GameContext& ctx) {
  ReleaseBank(ctx.ScoreClips);
}

void StopScoreVoice(GameContext& ctx) {
  StopBank(ctx.ScoreClips);
}

void SpellStop(GameContext& ctx) {
  StopBank(std::span(ctx.ScoreClips).first(size_t(kWordsEnd)));
}

bool ComposeScore(GameContext& ctx, int64_t value) {
  SayQueueArray& queue = ctx.SayQueue;
  queue.fill(kSayEnd);
  if (value > kLargestSaidScore) return false;
  const int64_t said = std::max<int64_t>(value, 0);
  int64_t rest = said;
  size_t p = 0;
  // Position 0 is the lead-in itself; FinalScoreTick starts its cursor there while that clip
  // plays.
  queue[p++] = FinalScoreLeadIn;

  // For example, 1,234,567 queues 12 and Hundred here, leaving 34,567.
  const int64_t hundredThousands = rest / 100'000;
  if (hundredThousands > 0) {
    AppendBelowHundred(queue, p, hundredThousands);
    queue[p++] = Hundred;
    rest -= hundredThousands * 100'000;
  }

  const int64_t tenThousands = rest / 10'000;
  // From 20,000 up, the ten-thousands take a tens clip: 34,567 gives 21, then 4 and Thousand,
  // leaving 567. For 20,500 no thousands remain, so Thousand follows the tens at once.
  if (tenThousands > 1) {
    queue[p++] = int32_t(tenThousands + kTensToClip);
    rest -= tenThousands * 10'000;
    if (rest < 1'000) queue[p++] = Thousand;
    const int64_t thousands = rest / 1'000;
    if (thousands > 0) {
      queue[p++] = int32_t(thousands);
      queue[p++] = Thousand;
      rest -= thousands * 1'000;
    }
  } else {
    // Below 20,000 the thousands are a single clip (15,000 gives 15). Thousand follows whenever
    // anything past the lead-in is queued, so 100,500 says "one hundred thousand five hundred",
    // while 500 gets no Thousand.
    const int64_t thousands = rest / 1'000;
    if (thousands > 0) queue[p++] = int32_t(thousands);
    if (p > 1) queue[p++] = Thousand;
    rest -= thousands * 1'000;
  }

  const int64_t hundreds = rest / 100;
  if (hundreds > 0) {
    queue[p++] = int32_t(hundreds);
    queue[p++] = Hundred;
    rest -= hundreds * 100;
  }

  AppendBelowHundred(queue, p, rest);
  // 300 is "three hundred", not "three hundred zero"; only 0 itself says zero.
  if (said > 0 && queue[p - 1] == 0) --p;
  // The longest phrase, for 9,999,999, fills 12 of the 20 entries.
  queue[p] = PointsWord;
  return true;
}

void StartFinalScore(GameContext& ctx) {
  ctx.SayCursor = 0;
  if (!ComposeScore(ctx, ctx.Score)) {
    ReturnToMainMenu(ctx);
    return;
  }
  // Only the lead-in starts here; FinalScoreTick plays the rest, one clip per tick after the
  // lead-in falls silent.
  SoundPlay(ctx.ScoreClips[FinalScoreLeadIn], 0, 0);
  ctx.TimerActive = 1;
}

void FinalScoreTick(GameContext& ctx) {
  if (SoundIsPlaying(ctx.ScoreClips[FinalScoreLeadIn])) return;
  const int32_t entry = SayEntry(ctx, ctx.SayCursor);
  if (entry == kSayEnd) {
    ctx.TimerActive = 0;
    return;
  }
  if (SoundIsPlaying(ScoreClip(ctx, entry))) return;
  ctx.SayCursor += 1;
  const int32_t next = SayEntry(ctx, ctx.SayCursor);
  if (next != kSayEnd) {
    SayNumberClip(ctx, next);
    return;
  }
  // After the last word comes a one-second pause; GameState is checked again afterwards, and the
  // screen goes back only if it is still the final score.
  PauseGame(kPauseAfterScoreMs);
  if (ctx.GameState == StateFinalScore) ReturnToMainMenu(ctx);
}

void FinalScoreKey(GameContext& ctx, uint32_t key) {
  if (key != platform::vk::kControl) return;
  ctx.TimerActive = 0;
  SpellStop(ctx);
  ReturnToMainMenu(ctx);
}

void SpellOut(GameContext& ctx, std::string_view text) {
  ctx.SayQueue.fill(kSayEnd);
  // Longer texts are cut to the 20 queue entries, and a character without a clip ends the phrase,
  // so "ab3!x" queues only 38, 39 and 3.
  const size_t spelled = std::min(text.size(), ctx.SayQueue.size());
  for (size_t i = 0; i < spelled; ++i) {
    const int32_t clip = SpelledClip(text[i]);
    if (clip == kSayEnd) break;
    ctx.SayQueue[i] = clip;
  }
  ctx.SayCursor = 0;
  // An empty text leaves entry 0 at kSayEnd, and so does one that starts with a character without
  // a clip; in both cases nothing is heard.
  SayNumberClip(ctx, ctx.SayQueue[0]);
}

bool SpellStep(GameContext& ctx) {
  if (SoundIsPlaying(ScoreClip(ctx, SayEntry(ctx, ctx.SayCursor)))) return true;
  ctx.SayCursor += 1;
  const int32_t entry = SayEntry(ctx, ctx.SayCursor);
  if (entry == kSayEnd) return false;
  SayNumberClip(ctx, entry);
  return true;
}

void SayPlace(GameContext& ctx, int32_t place) {
  SoundPlayAndWait(ctx.ScoreClips[MadeIt], 0, 0);
  // The place is used directly as a clip index: place 3 plays the clip of the number 3.
  SoundPlayAndWait(ScoreClip(ctx, place), 0, 0);
}

void SayNotEnough(GameContext& ctx) {
  SoundPlayAndWait(ctx.ScoreClips[NotEnough], 0, 0);
}

void SayNumberClip(GameContext& ctx, int n) {
  SoundPlay(ScoreClip(ctx, n), 0, 0);
}
