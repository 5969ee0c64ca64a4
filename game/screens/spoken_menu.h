#pragma once

#include <cstdint>

#include "game/sound/sound.h"

struct GameContext;

// What the spoken menus share: slot 0 of a menu's bank is the hint, items run
// from 1 to the last one, and the cursor is 0 while the hint is current.

// Up from the hint goes to the first item, Up from the first to the last.
int32_t MenuCursorUp(int32_t cursor, int32_t lastItem);
// Down from the hint goes to the first item, Down from the last to the first.
int32_t MenuCursorDown(int32_t cursor, int32_t lastItem);

// The hint-then-first-item rule, for a tick: once the hint has ended while the
// menu still waits on it, stops waiting, moves the cursor to item 1 and
// answers true so that the menu says that item.
bool HintHasEnded(GameContext& ctx, Sound hint, int32_t& cursor);

// Blocks the game for a while, as the screens that pause between sounds do.
void PauseGame(uint32_t milliseconds);
