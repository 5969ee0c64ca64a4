/*
 * Implements the MatchTest fixture shared by the match tests. SetUp writes every match clip at a
 * length chosen by its index, adds the ending clips, opens the simulated sound device and reseeds
 * rand. The helpers stand in for the main window: Press, Release and Tick go through the state
 * machine's dispatchers, while RallySteps drives RallyStep directly. PlayedSince and Heard read
 * the device's call log from a mark that CallMark took earlier, so a test sees only what happened
 * after that point.
 */
#include "tests/match/match_fixture.h"

#include <algorithm>
#include <cstdlib>

#include "game/match/computer_match.h"
#include "game/match/match_clips.h"
#include "game/match/match_score.h"
#include "game/context/game_context.h"
#include "game/shell/state_machine.h"

namespace match_test {

namespace {

// Long enough that the looping sounds and the applause outlast a few ticks.
uint32_t ClipLengthMs(size_t index) {
  // Applause lasts 1500 ms, or 30 ticks of 50 ms, so it outlasts a few ticks.
  if (index >= clip_index::kApplauseFirst &&
      index < clip_index::kApplauseFirst + clip_index::kApplauseCount) {
    return 1500;
  }
  // The looping clips and the eleven ball slots last 500 ms, which is ten ticks; every other clip
  // lasts kAnnouncementMs.
  if (index == clip_index::kBackground || index == clip_index::kRun ||
      index == clip_index::kPause ||
      (index >= clip_index::kBallFirst && index < clip_index::kBallFirst + kBallSlotCount)) {
    return 500;
  }
  return kAnnouncementMs;
}

}  // namespace

std::vector<std::string> EndingClipNames() {
  return {"game\\victory1.vgz", "game\\victory2.vgz", "game\\victory3.vgz",
          "game\\say_game_over.vgz", "game\\save_game.vgz"};
}

void MatchTest::SetUp() {
  WriteMatchClips();
  // The endings last 300 ms, so an ending ends a few ticks after it starts.
  for (const std::string& name : EndingClipNames()) WriteClip(name, 22050, 1, 300);
  OpenSoundDevice();
  // Reseeds rand for each test, so a test's random play repeats from run to run.
  std::srand(1);
}

void MatchTest::WriteMatchClips(const std::string& missing) {
  for (size_t i = 0; i < kMatchClipCount; ++i) {
    const std::string name(MatchClipName(i));
    if (name != missing) WriteClip(name, 22050, 1, ClipLengthMs(i));
  }
}

// Score and EndingKind are reset as the difficulty menu would reset them. A failing ASSERT_TRUE
// here returns only from this helper, not from the test.
void MatchTest::StartMatch(uint32_t difficulty) {
  ctx->Difficulty = difficulty;
  ctx->Score = 0;
  ctx->EndingKind = 10;
  ctx->GameState = StateMatchComputer;
  ASSERT_TRUE(StartComputerMatch(*ctx));
}

void MatchTest::SettleAnnouncements() {
  for (int i = 0; i < 200 && AdvanceAnnouncements(*ctx); ++i) clock.Advance(50);
  // The call above that found no stage open consumed no tick: nothing moved.
  // The serve announcement opens no stage but holds back the opponent.
  while (audio.IsSounding("level1\\serv1.vgz") || audio.IsSounding("level1\\serv2.vgz")) {
    // Each pass moves only the clock; no tick is dispatched.
    clock.Advance(50);
  }
}

void MatchTest::Press(uint32_t key, bool repeat, bool leftSide) {
  DispatchKey(*ctx, key, repeat, leftSide);
}

void MatchTest::Release(uint32_t key) {
  DispatchKeyUp(*ctx, key);
}

// The clock moves on every count, but the tick is dispatched only while the timer is on, as the
// window would do.
void MatchTest::Tick(int count) {
  for (int i = 0; i < count; ++i) {
    clock.Advance(50);
    if (ctx->TimerActive) DispatchTick(*ctx);
  }
}

// Each step moves the clock 100 ms and calls RallyStep directly, skipping DispatchTick and its
// timer check.
void MatchTest::RallySteps(int count) {
  SettleAnnouncements();
  for (int i = 0; i < count; ++i) {
    clock.Advance(100);
    RallyStep(*ctx);
  }
}

void MatchTest::PutBall(size_t j, int32_t pan, int32_t volume) {
  BallSlot& slot = ctx->BallSlots[j];
  slot.active = true;
  slot.pan = pan;
  slot.volume = volume;
}

// The ball slots share one clip name, so this can return several entries with different pan and
// volume.
std::vector<platform::SimAudioDevice::ClipState> MatchTest::SoundingClips(const std::string& name) {
  std::vector<platform::SimAudioDevice::ClipState> clips;
  for (const auto& clip : audio.NowPlaying()) {
    if (clip.name == name) clips.push_back(clip);
  }
  return clips;
}

// Collects only Play calls, from callIndex to the end of the log.
std::vector<std::string> MatchTest::PlayedSince(size_t callIndex) const {
  std::vector<std::string> names;
  const auto& calls = audio.Calls();
  for (size_t i = callIndex; i < calls.size(); ++i) {
    if (calls[i].op == platform::SimAudioDevice::Op::Play) names.push_back(calls[i].name);
  }
  return names;
}

bool MatchTest::Heard(size_t callIndex, const std::string& name) const {
  const std::vector<std::string> names = PlayedSince(callIndex);
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace match_test
