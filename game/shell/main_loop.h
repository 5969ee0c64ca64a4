#pragma once

#include <cstdint>

struct GameContext;

// Waits at most maxWaitMs for the next window event and handles it; when
// none comes before the timer is due, delivers the tick instead. Timer
// expiries missed while the game was busy make one tick, as the window
// system merges them.
void PumpOnce(GameContext& ctx, uint32_t maxWaitMs);

// The whole run: startup, events and ticks until the window closes, shutdown.
// The exit status: 0, or 1 when the game could not start (no window to run
// in, no program path, no profile).
int RunGame(GameContext& ctx);
