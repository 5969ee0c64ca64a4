#pragma once

#include <cstdint>

struct GameContext;

// What the two matches share on the court: running along the baseline, the
// balls' slots, striking range, and the keys that mean the same in both.

// How one movement step went.
enum class RunStep { Stood, Moved, Fell };

// One step of the run in runDirection: the player moves (passing the middle,
// stopping at a side line), tires and may fall; the balls in flight are
// shifted to be heard from the new place. Their sounds are the caller's, as
// the two matches play them differently.
RunStep RunAlongBaseline(GameContext& ctx);

// (rand() % 5 + 1) * 100: steps until the next fall.
int32_t RandomFatigueLimit();

// The arrows: 1 left, 2 right; only with room on that side and no run going.
void StartRunning(GameContext& ctx, int32_t direction);
void StartRunClip(GameContext& ctx);
// Down: sprint, and the footsteps quicken if they sound.
void StartSprint(GameContext& ctx);
// Left, Right and Down let go.
void MatchKeyUp(GameContext& ctx, uint32_t key);

using MatchKeyHandler = void (*)(GameContext&, uint32_t key, bool repeat, bool leftSide);
using MatchKeyUpHandler = void (*)(GameContext&, uint32_t key);
// The joystick's directions, as keys of the match given: a joystick run is
// always a sprint.
void MatchJoystick(GameContext& ctx, uint32_t key, bool pressed, MatchKeyHandler keyDown,
                   MatchKeyUpHandler keyUp);
// Delete is left Control, Page Down right Control, End is Space.
uint32_t MapStrokeKey(uint32_t key, bool& leftSide);

int BallsInFlight(const GameContext& ctx);
// The first ball in flight, from slot 0 up, heard within striking range of
// straight ahead; -1 when none is.
int StruckSlot(const GameContext& ctx);
// Every slot empty and silent.
void ClearBalls(GameContext& ctx);
