#pragma once

#include <cstdint>

struct GameContext;

// The match against the computer: the screen of StateMatchComputer.
bool StartComputerMatch(GameContext& ctx);
void ComputerMatchKey(GameContext& ctx, uint32_t key, bool repeat, bool leftSide);
void ComputerMatchKeyUp(GameContext& ctx, uint32_t key);
void ComputerMatchTick(GameContext& ctx);
