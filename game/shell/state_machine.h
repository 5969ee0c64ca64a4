#pragma once

#include <cstdint>

struct GameContext;

// Routes a key press to the active screen. False only when the player chose
// to quit in the main menu (the exit sentence has then been played to its end).
bool DispatchKey(GameContext& ctx, uint32_t key, bool repeat, bool leftSide);
// Key releases matter only to the two match screens.
void DispatchKeyUp(GameContext& ctx, uint32_t key);
// One 50 ms tick to the active screen; the caller delivers it only while
// TimerActive is set.
void DispatchTick(GameContext& ctx);
// Starts the screen of the current state for the states entered generically;
// false when it cannot start. Other states have nothing to start: true.
bool EnterStateScreen(GameContext& ctx);
// A match screen finished a stage of play: the next stage's screen starts,
// or after the last stage (or a screen that cannot start) the game is over.
void AdvanceStage(GameContext& ctx);
// An overlay opened over the screen of `openedFrom` (the help) has closed:
// that screen takes keys and ticks again, unless the game has left it
// meanwhile.
void ResumeAfterOverlay(GameContext& ctx, uint32_t openedFrom);
