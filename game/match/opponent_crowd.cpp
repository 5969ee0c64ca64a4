/*
 * Plays the computer opponent's side of the match and the crowd around it. OpponentLaunch turns
 * every tenth counted call into a launch aimed by ChooseLaunchWay, provided no serve is being
 * announced and the balls in flight stay within ctx.ballLimit. The opponent's stamina is drawn per
 * point from the difficulty and worn down by strokes; when it drops below zero the player wins the
 * point and a fresh stamina is drawn. Applause rotates over four clips placed in 3D, groans and
 * cheers pan a clip pair across the listener, and D and U step the looping background volume.
 */
#include "game/match/opponent_crowd.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "game/context/game_context.h"
#include "game/match/computer_match.h"
#include "game/match/match_clips.h"
#include "platform/keyboard/virtual_keys.h"

namespace ci = clip_index;
namespace vk = platform::vk;

namespace {

constexpr int32_t kLaunchEvery = 10;
// Beyond this distance from the middle the opponent plays away from the player.
constexpr int32_t kAwayZone = 2000;

struct Place3D {
  float x, y, z;
};

// Left and right of the listener, beside and behind.
constexpr std::array<Place3D, 4> kApplausePlaces = {
    {{-6, 1, 0}, {-6, 1, -6}, {6, 1, -6}, {6, 1, 0}}};

constexpr int32_t kBackgroundStep = 100;
constexpr int32_t kBackgroundQuietest = -5000;
constexpr uint32_t kApplauseWaitPollMs = 5;

LaunchWay RandomHalf() {
  return std::rand() % 2 == 0 ? LaunchWay::LeftHalf : LaunchWay::RightHalf;
}

LaunchWay ChooseLaunchWay(const GameContext& ctx) {
  // Each of three equal chances: away from a player standing more than 2000 from the middle,
  // against a running player, or a random half. The first two fall back to a random half.
  switch (std::rand() % 3) {
    case 0:  // away from the player
      if (ctx.playerX < -kAwayZone) return LaunchWay::FromRight;
      if (ctx.playerX > kAwayZone) return LaunchWay::FromLeft;
      return RandomHalf();
    case 1:  // against the run
      if (ctx.runDirection == 1) return LaunchWay::RightHalf;
      if (ctx.runDirection == 2) return LaunchWay::LeftHalf;
      return RandomHalf();
    default:
      return RandomHalf();
  }
}

bool ServeAnnounced(GameContext& ctx) {
  return PairPlaying(ctx, ci::kServePlayer) || PairPlaying(ctx, ci::kServeOpponent);
}

// The first applause clip from `start` on that is not playing; waits for one
// to end when all four are playing.
size_t FreeApplauseClip(GameContext& ctx, size_t start) {
  for (;;) {
    for (size_t tried = 0; tried < ci::kApplauseCount; ++tried) {
      // Returns the offset 0..3 within the applause run rather than the clip index, so it also
      // selects the matching ApplauseControls entry. With all four clips playing, it polls every 5
      // ms on the calling thread.
      const size_t i = (start + tried) % ci::kApplauseCount;
      if (!SoundIsPlaying(ctx.MatchClips[ci::kApplauseFirst + i])) return i;
    }
    MatchWait(kApplauseWaitPollMs);
  }
}

void PlayApplause(GameContext& ctx, int32_t volume) {
  const Place3D place = kApplausePlaces[size_t(std::rand() % 4)];
  // Quieter applause gets a smaller minimum distance: volume 0 gives 6, -400 gives 4, and -1000 or
  // lower gives 1, with integer division truncating toward zero.
  int32_t minDistance = 6 + volume / 200;
  if (minDistance < 1) minDistance = 1;
  const size_t i = FreeApplauseClip(ctx, size_t(std::rand() % 4));
  const Sound3DControl control = ctx.ApplauseControls[i];
  SoundSetPosition3D(control, place.x, place.y, place.z);
  SoundSetMinDistance3D(control, float(minDistance));
  SoundPlay(ctx.MatchClips[ci::kApplauseFirst + i], 0, volume);
}

// The crowd heard on the left, then after the echo delay on the right.
void CrowdPair(GameContext& ctx, size_t first, int32_t volume) {
  // Each side draws its own pan, -1000..-5000 or 1000..5000 in steps of 1000. The echo wait blocks
  // the caller between the copies.
  const int32_t leftPan = -1000 * (std::rand() % 5 + 1);
  SoundPlay(ctx.MatchClips[first], leftPan, volume);
  MatchWait(uint32_t(ctx.EchoDelay));
  const int32_t rightPan = 1000 * (std::rand() % 5 + 1);
  SoundPlay(ctx.MatchClips[first + 1], rightPan, volume);
}

}  // namespace

void OpponentLaunch(GameContext& ctx) {
  if (ServeAnnounced(ctx)) return;
  ctx.launchCounter += 1;
  // The counter freezes while a serve is announced and restarts at 0 after every tenth call, even
  // when that launch is then skipped.
  if (ctx.launchCounter < kLaunchEvery) return;
  ctx.launchCounter = 0;
  if (BallsInFlight(ctx) > ctx.ballLimit) return;
  LaunchBall(ctx, ChooseLaunchWay(ctx));
}

void DrawOpponentStamina(GameContext& ctx) {
  // A level outside 1..5 never reaches a match; keep the draw defined anyway.
  const int32_t d = std::clamp(int32_t(ctx.Difficulty), 1, 5);
  // Stamina lies in 10d..15d-1; difficulty 3 gives 30..44.
  ctx.opponentStamina = std::rand() % (5 * d) + 10 * d;
}

void WearOpponent(GameContext& ctx, int32_t weight) {
  ctx.opponentStamina -= weight;
  // Zero still holds; only a negative stamina gives the player the point.
  if (ctx.opponentStamina >= 0) return;
  WinPoint(ctx);
  DrawOpponentStamina(ctx);
}

void CountApplause(GameContext& ctx, int32_t& countdown, int32_t volume) {
  countdown -= 1;
  if (countdown >= 0) return;
  PlayApplause(ctx, volume);
  // The next applause comes after 1 to 5 further calls.
  countdown = std::rand() % 5;
}

void CrowdGroan(GameContext& ctx, int32_t volume) {
  CrowdPair(ctx, ci::kMiss, volume);
}

void CrowdCheer(GameContext& ctx, int32_t volume) {
  CrowdPair(ctx, ci::kSuccess, volume);
}

bool BackgroundVolumeKey(GameContext& ctx, uint32_t key, int32_t& volume) {
  if (key != vk::Letter('D') && key != vk::Letter('U')) return false;
  const Sound background = ctx.MatchClips[ci::kBackground];
  // The key is used up but changes nothing while the background is not looping.
  if (!SoundIsLooping(background)) return true;
  if (key == vk::Letter('D')) {
    // Steps of 100, kept within -5000..0.
    volume = std::max(volume - kBackgroundStep, kBackgroundQuietest);
  } else {
    volume = std::min(volume + kBackgroundStep, 0);
  }
  SoundResumeLoop(background, 0, volume);
  return true;
}
