/*
 * Runs the tennis match against the computer, heard rather than seen. StartComputerMatch loads the
 * clip set and resets the score, the player and every ball slot, with ballLimit at -1 so that no
 * ball comes until Enter serves. On every second tick that no announcement or help holds up,
 * RallyStep may let the opponent launch a ball into a free slot. It then raises each active ball's
 * volume until one passes 0 and costs the player a point. Keys go in turn to the help, the pause,
 * Escape, the always-heard keys, the volume, the score keys and finally the strokes and runs,
 * which work only when nothing is busy. After every lost point, InMatch is checked, because
 * AwardPoint may end the match.
 */
#include "game/match/computer_match.h"

#include <algorithm>
#include <cstdlib>

#include "game/context/game_context.h"
#include "game/match/match_clips.h"
#include "game/match/match_score.h"
#include "game/match/rally_common.h"
#include "game/match/saved_match.h"
#include "game/screens/help.h"
#include "game/screens/score_announcer.h"
#include "platform/keyboard/virtual_keys.h"

namespace ci = clip_index;

namespace vk = platform::vk;

namespace {

constexpr int kComputerHelp = 1;
// The volume a ball starts at; it arrives once it passes 0.
constexpr int32_t kBallStartVolume = -2000;
// Keeps launch pans within ±6000, however far the player has moved.
constexpr int32_t kLaunchPanLimit = 6000;
constexpr uint32_t kGetUpWaitMs = 300;
constexpr uint32_t kOutWaitMs = 500;
// The ball speed stays between 1 and this value.
constexpr int32_t kMaxBallSpeed = 5;

Sound Clip(GameContext& ctx, size_t index) {
  return ctx.MatchClips[index];
}

Sound BallClip(GameContext& ctx, const BallSlot& slot) {
  return MatchClip(ctx, size_t(slot.clipIndex));
}

// Speed 1 gives 22000 and speed 5 gives 30000, so faster balls also sound higher; the ball clips
// are loaded with a variable rate.
uint32_t BallRate(const GameContext& ctx) {
  return uint32_t(ctx.ballSpeed + 10) * 2000;
}

void UpdateBallSound(GameContext& ctx, const BallSlot& slot) {
  SoundUpdateLoop(BallClip(ctx, slot), slot.pan, slot.volume, BallRate(ctx));
}

// AwardPoint may end the match by changing GameState, so every caller checks this after giving a
// point away.
bool InMatch(const GameContext& ctx) {
  return ctx.GameState == StateMatchComputer;
}

// The first free slot looking from j0 upward; after slot 10 the search goes on
// from slot 1. -1 when none is free after one look at as many slots as there are.
int FreeSlotFrom(const GameContext& ctx, int j0) {
  // From j0 = 7 the looks are 7 to 10 and then 1 to 7, so slot 0 is looked at only when j0 is 0.
  int j = j0;
  for (size_t looked = 0; looked < kBallSlotCount; ++looked) {
    if (!ctx.BallSlots[size_t(j)].active) return j;
    j = j == int(kBallSlotCount) - 1 ? 1 : j + 1;
  }
  return -1;
}

// The slot decides where the ball is heard (see LaunchBall). FromLeft takes the lowest free slot,
// FromRight the highest, and the halves start a wrapping search at a random slot from 0 to 4 or
// from 5 to 9.
int ChooseSlot(const GameContext& ctx, LaunchWay way) {
  switch (way) {
    case LaunchWay::FromLeft:
      for (size_t j = 0; j < kBallSlotCount; ++j) {
        if (!ctx.BallSlots[j].active) return int(j);
      }
      return -1;
    case LaunchWay::FromRight:
      for (size_t j = kBallSlotCount; j-- > 0;) {
        if (!ctx.BallSlots[j].active) return int(j);
      }
      return -1;
    case LaunchWay::LeftHalf:
      return FreeSlotFrom(ctx, std::rand() % 5);
    case LaunchWay::RightHalf:
      return FreeSlotFrom(ctx, std::rand() % 5 + 5);
  }
  return -1;
}

// --- running ---------------------------------------------------------------

void MovementStep(GameContext& ctx) {
  // When this run step leaves the player standing, the ball sounds are not refreshed.
  if (RunAlongBaseline(ctx) == RunStep::Stood) return;
  for (const BallSlot& slot : ctx.BallSlots) {
    if (slot.active) UpdateBallSound(ctx, slot);
  }
}

// False when a ball arrived and that point ended the match.
bool FlyBalls(GameContext& ctx) {
  for (BallSlot& slot : ctx.BallSlots) {
    if (!slot.active) continue;
    // At speed 1 the volume rises by 10 a step, so a ball arrives on the 201st step; at speed 5 it
    // rises by 18 and arrives on the 112th.
    slot.volume += 2 * ctx.ballSpeed + 8;
    UpdateBallSound(ctx, slot);
    if (slot.volume > 0) {
      slot.active = false;
      SoundStop(BallClip(ctx, slot));
      LosePoint(ctx);
      // The slots after this one are not moved on a step that ended the match.
      if (!InMatch(ctx)) return false;
    }
  }
  return true;
}

// --- strokes -----------------------------------------------------------------

enum class Stroke { Straight, AngledLeft, AngledRight };

size_t StrokeClip(Stroke stroke) {
  switch (stroke) {
    case Stroke::AngledLeft:
      return ci::kStrokeLeft;
    case Stroke::AngledRight:
      return ci::kStrokeRight;
    case Stroke::Straight:
      break;
  }
  return ci::kStrokeStraight;
}

// An angled stroke across the body, from the wrong half of the court.
bool StrokeIsOut(const GameContext& ctx, Stroke stroke) {
  // A player at position 0 is never out.
  return (stroke == Stroke::AngledLeft && ctx.playerX > 0) ||
         (stroke == Stroke::AngledRight && ctx.playerX < 0);
}

void SwingAtNothing(GameContext& ctx) {
  SoundPlay(Clip(ctx, ci::kSwingAtNothing), 0, 0);
  ctx.swingMisses += 1;
  // The third swing in a row that hits nothing costs a point. A hit or a serve sets the count back
  // to 0.
  if (ctx.swingMisses > 2) {
    ctx.swingMisses = 0;
    LosePoint(ctx);
  }
}

void HitBall(GameContext& ctx, BallSlot& slot, Stroke stroke) {
  slot.active = false;
  SoundStop(BallClip(ctx, slot));
  SoundPlay(Clip(ctx, StrokeClip(stroke)), 0, 0);
  CountApplause(ctx, ctx.applauseCountdown, ctx.BackgroundVolume);
  // Each hit lets one more ball be in flight, up to Difficulty - 1. RallyStep launches while the
  // number in flight is at most ballLimit, so a limit of 2 allows three balls.
  ctx.ballLimit = std::min(ctx.ballLimit + 1, int32_t(ctx.Difficulty) - 1);
  if (ctx.Match.playerServes) OpponentLaunch(ctx);
  ctx.swingMisses = 0;
  if (StrokeIsOut(ctx, stroke)) {
    PlayEcho(ctx, PairAt(ctx, ci::kOut));
    // MatchWait sleeps, so the out call is heard before the point is given away.
    MatchWait(kOutWaitMs);
    LosePoint(ctx);
    return;
  }
  switch (stroke) {
    case Stroke::AngledLeft:
      // The opponent's next blow is heard from the side the angled stroke sent the ball to; angled
      // strokes wear the opponent twice as much as straight ones.
      ctx.opponentBlowPan = 5000;
      WearOpponent(ctx, 2);
      break;
    case Stroke::AngledRight:
      ctx.opponentBlowPan = -5000;
      WearOpponent(ctx, 2);
      break;
    case Stroke::Straight:
      ctx.opponentBlowPan = 0;
      WearOpponent(ctx, 1);
      break;
  }
}

void StrikeKey(GameContext& ctx, Stroke stroke, bool repeat) {
  // Held keys, a fallen player and an empty court are all ignored; a swing with no ball in reach
  // counts as a miss.
  if (BusyForKeys(ctx) || repeat || ctx.fallen || BallsInFlight(ctx) == 0) return;
  const int j = StruckSlot(ctx);
  if (j < 0) {
    SwingAtNothing(ctx);
  } else {
    HitBall(ctx, ctx.BallSlots[size_t(j)], stroke);
  }
}

// --- other keys ----------------------------------------------------------------

void Serve(GameContext& ctx) {
  StopAnnouncements(ctx);
  // Announcements stop on any Enter, but a serve happens only while the match waits for one;
  // ballLimit 0 then allows one ball at a time.
  if (ctx.ballLimit != -1) return;
  SoundPlay(Clip(ctx, ci::kNewBall), 0, 0);
  ctx.ballLimit = 0;
  OpponentLaunch(ctx);
  ctx.swingMisses = 0;
  DrawOpponentStamina(ctx);
}

void GetUp(GameContext& ctx) {
  if (!ctx.fallen) return;
  ctx.fallen = false;
  SoundPlay(Clip(ctx, ci::kUp), 0, 0);
  // The running clip resumes 300 ms after the player gets up, and only while a run is under way.
  if (ctx.runDirection > 0) {
    MatchWait(kGetUpWaitMs);
    StartRunClip(ctx);
  }
}

void ChangeBallSpeed(GameContext& ctx, int32_t by) {
  ctx.ballSpeed = std::clamp(ctx.ballSpeed + by, 1, kMaxBallSpeed);
  SayNumberClip(ctx, ctx.ballSpeed);
}

void Pause(GameContext& ctx) {
  // Clearing TimerActive stops the ticks; ResumeMatch restores them and the background.
  ctx.TimerActive = 0;
  ctx.paused = 1;
  StopMatchClips(ctx);
  StopScoreVoice(ctx);
  StopAnnouncements(ctx);
  SoundLoop(Clip(ctx, ci::kPause), 0, 0);
}

// The keys that are heard while an announcement or the crowd is busy.
bool AlwaysKey(GameContext& ctx, uint32_t key, bool repeat) {
  // ComputerMatchKey tries these keys before BusyForKeys is asked, so they work during
  // announcements and crowd noise.
  switch (key) {
    case vk::kEnter:
      if (!repeat) Serve(ctx);
      return true;
    case vk::kPageUp:
      ChangeBallSpeed(ctx, 1);
      return true;
    case vk::kHome:
      ChangeBallSpeed(ctx, -1);
      return true;
    case vk::kDown:
      StartSprint(ctx);
      return true;
    case vk::Letter('P'):
      Pause(ctx);
      return true;
    case vk::kF2:
      SaveMatch(ctx);
      return true;
    default:
      return false;
  }
}

void PlayKey(GameContext& ctx, uint32_t key, bool repeat, bool leftSide) {
  if (BusyForKeys(ctx)) return;
  switch (key) {
    case vk::kControl:
      // Control plays the angled stroke for the side given by leftSide. The run directions 1 and 2
      // match runDirection's values for left and right.
      StrikeKey(ctx, leftSide ? Stroke::AngledLeft : Stroke::AngledRight, repeat);
      break;
    case vk::kSpace:
      StrikeKey(ctx, Stroke::Straight, repeat);
      break;
    case vk::kLeft:
      StartRunning(ctx, 1);
      break;
    case vk::kUp:
      GetUp(ctx);
      break;
    case vk::kRight:
      StartRunning(ctx, 2);
      break;
    default:
      break;
  }
}

}  // namespace

bool StartComputerMatch(GameContext& ctx) {
  // A clip set that fails to load changes nothing else in the match state.
  if (!LoadMatchClips(ctx)) return false;
  SoundLoop(Clip(ctx, ci::kBackground), 0, ctx.BackgroundVolume);
  ctx.paused = 0;
  ctx.EndedBySaving = false;
  ctx.fallen = false;
  ctx.sprint = false;
  ClearAnnouncementStages(ctx);
  ResetMatchScore(ctx);
  ctx.playerX = 0;
  ctx.runDirection = 0;
  ctx.fatigueCount = 0;
  ctx.ballLimit = -1;
  ctx.swingMisses = 0;
  ctx.opponentBlowPan = 0;
  ctx.EchoDelay = 100;
  ctx.Score = 0;
  ctx.OnlineScore = 0;
  ctx.ballSpeed = 1;
  ctx.fatigueLimit = RandomFatigueLimit();
  ctx.TimerActive = 1;
  for (size_t j = 0; j < kBallSlotCount; ++j) {
    ctx.BallSlots[j].active = false;
    // Ball slot j always sounds through clip kBallFirst + j, so BallClip needs no other lookup.
    ctx.BallSlots[j].clipIndex = int32_t(ci::kBallFirst + j);
  }
  AnnounceSetNumber(ctx);
  return true;
}

void RallyStep(GameContext& ctx) {
  // At most one ball is launched per step, and none while ballLimit is -1.
  if (BallsInFlight(ctx) <= ctx.ballLimit) OpponentLaunch(ctx);
  if (!FlyBalls(ctx)) return;
  if (ctx.runDirection != 0) MovementStep(ctx);
}

void ComputerMatchTick(GameContext& ctx) {
  if (AdvanceAnnouncements(ctx)) return;
  if (ctx.MatchHelpActive) return;
  // Odd counts return at once, so play moves on every second tick that gets here; ticks stopped by
  // announcements or the help do not count.
  ctx.tickParity += 1;
  if (ctx.tickParity % 2 == 1) return;
  ctx.tickParity = 0;
  RallyStep(ctx);
}

void ComputerMatchKey(GameContext& ctx, uint32_t key, bool repeat, bool leftSide) {
  if (ctx.MatchHelpActive) {
    HelpKey(ctx, key);
    return;
  }
  // While paused, only P is heard, and it resumes play.
  if (ctx.paused) {
    if (key == vk::Letter('P')) ResumeMatch(ctx);
    return;
  }
  if (key == vk::kEscape) {
    LeaveComputerMatch(ctx);
    return;
  }
  // The key is mapped first, so every handler after this sees the mapped key.
  key = MapStrokeKey(key, leftSide);
  if (AlwaysKey(ctx, key, repeat)) return;
  if (BackgroundVolumeKey(ctx, key, ctx.BackgroundVolume)) return;
  if (MatchScoreKey(ctx, key, leftSide)) return;
  PlayKey(ctx, key, repeat, leftSide);
}

void ComputerMatchKeyUp(GameContext& ctx, uint32_t key) {
  MatchKeyUp(ctx, key);
}

void ComputerMatchJoystick(GameContext& ctx, uint32_t key, bool pressed) {
  MatchJoystick(ctx, key, pressed, ComputerMatchKey, ComputerMatchKeyUp);
}

bool StartHelp(GameContext& ctx) {
  // The help must open before the match is frozen; when it cannot open, nothing stops.
  ctx.MatchHelpActive = HelpOpen(ctx, kComputerHelp);
  if (!ctx.MatchHelpActive) return false;
  ctx.TimerActive = 0;
  StopMatchClips(ctx);
  StopScoreVoice(ctx);
  return true;
}

void ResumeMatch(GameContext& ctx) {
  ctx.paused = 0;
  SoundStop(Clip(ctx, ci::kPause));
  SoundLoop(Clip(ctx, ci::kBackground), 0, ctx.BackgroundVolume);
  ctx.TimerActive = 1;
}

void LaunchBall(GameContext& ctx, LaunchWay way) {
  const int j = ChooseSlot(ctx, way);
  if (j < 0) return;
  BallSlot& slot = ctx.BallSlots[size_t(j)];
  // Tracing with playerX at 0: slot 0 gives -5500 and slot 10 gives 4500. With playerX at 2000,
  // slot 0 gives -7500, which is clamped to -6000.
  slot.pan = std::clamp(1000 * j - ctx.playerX - 5500, -kLaunchPanLimit, kLaunchPanLimit);
  slot.volume = kBallStartVolume;
  slot.active = true;
  // When no slot is free, no ball is added and no blow is heard.
  SoundPlay(Clip(ctx, ci::kOpponentBlow), ctx.opponentBlowPan, -1500);
}

void LosePoint(GameContext& ctx) {
  AwardPoint(ctx, kOpponentSide);
  // If that point ended the match, balls, crowd and stamina are left as they are.
  if (!InMatch(ctx)) return;
  ClearBalls(ctx);
  CrowdGroan(ctx, ctx.BackgroundVolume);
  ctx.crowdMissPlaying = true;
  DrawOpponentStamina(ctx);
  ctx.fallen = false;
}

void WinPoint(GameContext& ctx) {
  AwardPoint(ctx, kPlayerSide);
  if (!InMatch(ctx)) return;
  ClearBalls(ctx);
  CrowdCheer(ctx, ctx.BackgroundVolume);
  ctx.crowdCheerPlaying = true;
}
