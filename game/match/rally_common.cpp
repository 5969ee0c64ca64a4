/*
 * Moves the player along the baseline one step per call and keeps the run's state in the shared
 * GameContext: runDirection (0 none, 1 left, 2 right), sprint, fallen, atSideLine and the fatigue
 * counters. StartRunning sets a direction and starts the looping footsteps. Each RunAlongBaseline
 * call then moves the player, counts fatigue and shifts every active ball's pan the opposite way.
 * MatchKeyUp ends the run or the sprint, and the slot helpers find and silence balls for both
 * matches.
 */
#include "game/match/rally_common.h"

#include <algorithm>
#include <cstdlib>

#include "game/context/game_context.h"
#include "game/match/match_clips.h"
#include "platform/keyboard/virtual_keys.h"

namespace ci = clip_index;
namespace vk = platform::vk;

namespace {

// The player's X and every ball pan are held within plus or minus this value.
constexpr int32_t kSideLine = 8000;
// From the middle to a side line is 32 plain steps.
constexpr int32_t kStep = 250;
// Within this of the middle a sprint moves no faster, so the player always
// passes through 0 and hears the middle clip.
constexpr int32_t kSprintFreeZone = 500;
// A ball counts as struck only with a pan strictly between -600 and 600.
constexpr int32_t kStrikeWindow = 600;
constexpr uint32_t kRunRate = 22000;
constexpr uint32_t kSprintRate = 27000;

Sound Clip(GameContext& ctx, size_t index) {
  return ctx.MatchClips[index];
}

void StopRun(GameContext& ctx) {
  ctx.runDirection = 0;
  SoundStop(Clip(ctx, ci::kRun));
}

// Only a loop already playing is retuned, so pressing Down while standing starts no footsteps.
void SetRunRate(GameContext& ctx, uint32_t rate) {
  const Sound run = Clip(ctx, ci::kRun);
  if (SoundIsLooping(run)) SoundUpdateLoop(run, 0, 0, rate);
}

// One step along the baseline; `sign` -1 for left, +1 for right.
void MovePlayer(GameContext& ctx, int32_t sign) {
  ctx.playerX += sign * kStep;
  // Sprint example: from 250 a step reaches 500, which is not beyond 500, so it stays there. The
  // next step reaches 750, then 1000. Going back, 1000 becomes 750 and then 500, then 250, then 0,
  // so the middle is never skipped.
  if (ctx.sprint && (ctx.playerX < -kSprintFreeZone || ctx.playerX > kSprintFreeZone)) {
    ctx.playerX += sign * kStep;
  }
  // The middle clip needs exactly 0, which the 250 grid and the free zone make sure the player
  // lands on.
  if (ctx.playerX == 0) SoundPlay(Clip(ctx, ci::kMiddle), 0, 0);
  // The player is only checked against the side line in the direction of travel, then held on it.
  // atSideLine lets the clip play once, until RunAlongBaseline finds the player inside again.
  if (sign * ctx.playerX > kSideLine) {
    ctx.playerX = sign * kSideLine;
    if (!ctx.atSideLine) {
      ctx.atSideLine = true;
      SoundPlay(Clip(ctx, ci::kSideLine), sign * 10000, 0);
      StopRun(ctx);
    }
  }
}

// True when the player fell on this step.
bool CountFatigue(GameContext& ctx) {
  // With a limit of 100, steps 1 to 100 return false and step 101 falls. runDirection is left as
  // it was.
  ctx.fatigueCount += 1;
  if (ctx.fatigueCount <= ctx.fatigueLimit) return false;
  ctx.fallen = true;
  SoundStop(Clip(ctx, ci::kRun));
  ctx.fatigueLimit = RandomFatigueLimit();
  ctx.fatigueCount = 0;
  SoundPlay(Clip(ctx, ci::kFall), 0, 0);
  return true;
}

// The balls are heard from where the player now stands.
void ShiftBalls(GameContext& ctx) {
  // Balls shift after StopRun has cleared runDirection at a side line, so they stay put on that
  // step.
  const int32_t shift = ctx.sprint ? 2 * kStep : kStep;
  for (BallSlot& slot : ctx.BallSlots) {
    if (!slot.active) continue;
    if (ctx.runDirection == 1) slot.pan = std::min(slot.pan + shift, kSideLine);
    if (ctx.runDirection == 2) slot.pan = std::max(slot.pan - shift, -kSideLine);
  }
}

}  // namespace

RunStep RunAlongBaseline(GameContext& ctx) {
  if (ctx.fallen) return RunStep::Stood;
  if (ctx.playerX >= -(kSideLine - 1) && ctx.playerX <= kSideLine - 1) ctx.atSideLine = false;
  // Direction 1 moves left and any other value moves right.
  MovePlayer(ctx, ctx.runDirection == 1 ? -1 : 1);
  const bool fell = CountFatigue(ctx);
  ShiftBalls(ctx);
  return fell ? RunStep::Fell : RunStep::Moved;
}

// The result is one of 100, 200, 300, 400 or 500.
int32_t RandomFatigueLimit() {
  return (std::rand() % 5 + 1) * 100;
}

void StartRunning(GameContext& ctx, int32_t direction) {
  const bool room = direction == 1 ? ctx.playerX > -kSideLine : ctx.playerX < kSideLine;
  if (!room || ctx.runDirection != 0) return;
  ctx.runDirection = direction;
  // While fallen, the direction is kept but the footsteps stay silent until StartRunClip is
  // called.
  if (!ctx.fallen) StartRunClip(ctx);
}

void StartRunClip(GameContext& ctx) {
  SoundLoopFrequency(Clip(ctx, ci::kRun), 0, 0, ctx.sprint ? kSprintRate : kRunRate);
}

void StartSprint(GameContext& ctx) {
  ctx.sprint = true;
  SetRunRate(ctx, kSprintRate);
}

void MatchKeyUp(GameContext& ctx, uint32_t key) {
  if (key == vk::kLeft || key == vk::kRight) {
    StopRun(ctx);
  } else if (key == vk::kDown) {
    ctx.sprint = false;
    SetRunRate(ctx, kRunRate);
  }
}

// joystickRun makes repeated presses start the run only once. sprint is set before keyDown so the
// run starts at the sprint rate, and it is cleared only after keyUp.
void MatchJoystick(GameContext& ctx, uint32_t key, bool pressed, MatchKeyHandler keyDown,
                   MatchKeyUpHandler keyUp) {
  if (key == vk::kLeft || key == vk::kRight) {
    if (pressed && !ctx.joystickRun) {
      ctx.joystickRun = true;
      ctx.sprint = true;
      keyDown(ctx, key, false, false);
    } else if (!pressed && ctx.joystickRun) {
      ctx.joystickRun = false;
      keyUp(ctx, key);
      ctx.sprint = false;
    }
  } else if (key == vk::kUp && pressed) {
    keyDown(ctx, vk::kUp, false, false);
  }
}

// leftSide is written only for Delete and Page Down; other keys leave it as the caller set it.
uint32_t MapStrokeKey(uint32_t key, bool& leftSide) {
  if (key == vk::kDelete || key == vk::kPageDown) {
    leftSide = key == vk::kDelete;
    return vk::kControl;
  }
  return key == vk::kEnd ? uint32_t(vk::kSpace) : key;
}

int BallsInFlight(const GameContext& ctx) {
  return int(std::count_if(ctx.BallSlots.begin(), ctx.BallSlots.end(),
                           [](const BallSlot& slot) { return slot.active; }));
}

int StruckSlot(const GameContext& ctx) {
  for (size_t j = 0; j < kBallSlotCount; ++j) {
    const BallSlot& slot = ctx.BallSlots[j];
    if (slot.active && slot.pan > -kStrikeWindow && slot.pan < kStrikeWindow) return int(j);
  }
  return -1;
}

// Every slot's clip is stopped, inactive ones too, by the clip index stored in the slot.
void ClearBalls(GameContext& ctx) {
  for (BallSlot& slot : ctx.BallSlots) {
    slot.active = false;
    SoundStop(MatchClip(ctx, size_t(slot.clipIndex)));
  }
}
