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
void CountApplause(GameContext& ctx);
void CrowdGroan(GameContext& ctx);
void CrowdCheer(GameContext& ctx);
// D and U. True when the key was one of them.
bool BackgroundVolumeKey(GameContext& ctx, uint32_t key);
