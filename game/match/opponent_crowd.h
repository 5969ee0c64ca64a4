#pragma once

#include <cstdint>

struct GameContext;

// Where the opponent aims a new ball.
enum class LaunchWay { FromLeft, FromRight, LeftHalf, RightHalf };

// The opponent's chance to put a ball in play; one in ten becomes a launch.
void OpponentLaunch(GameContext& ctx);
// How many strokes the opponent holds out in this point, by difficulty.
void DrawOpponentStamina(GameContext& ctx);
// weight 1 for a straight stroke, 2 for an angled one.
void WearOpponent(GameContext& ctx, int32_t weight);
// The crowd, the applause and the background are heard at the volume of the
// match being played: BackgroundVolume here, PartnerBackgroundVolume against
// a partner, each with its own applause countdown.
void CountApplause(GameContext& ctx, int32_t& countdown, int32_t volume);
void CrowdGroan(GameContext& ctx, int32_t volume);
void CrowdCheer(GameContext& ctx, int32_t volume);
// D and U on that match's background volume. True when the key was one of them.
bool BackgroundVolumeKey(GameContext& ctx, uint32_t key, int32_t& volume);
