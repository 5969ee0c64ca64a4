#pragma once

#include <cstdint>

#include "game/match/opponent_crowd.h"
#include "game/match/rally_common.h"

struct GameContext;

// The match against the computer: the screen of StateMatchComputer.
bool StartComputerMatch(GameContext& ctx);
void ComputerMatchKey(GameContext& ctx, uint32_t key, bool repeat, bool leftSide);
void ComputerMatchKeyUp(GameContext& ctx, uint32_t key);
void ComputerMatchTick(GameContext& ctx);
// Joystick directions (Left, Right, Up as virtual keys); its buttons arrive
// as ordinary keys.
void ComputerMatchJoystick(GameContext& ctx, uint32_t key, bool pressed);
// F1: opens the help over the frozen match. False when the help cannot open.
bool StartHelp(GameContext& ctx);
// Back to play after the pause or the help.
void ResumeMatch(GameContext& ctx);

// The rally's own operations, also used by the opponent.
void LaunchBall(GameContext& ctx, LaunchWay way);
void LosePoint(GameContext& ctx);
void WinPoint(GameContext& ctx);
// One step of play: launch chance, ball flight, running. Every second tick.
void RallyStep(GameContext& ctx);
