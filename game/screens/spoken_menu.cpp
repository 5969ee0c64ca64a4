/*
 * Helpers shared by the spoken menus: wrapping cursor moves, the tick check that leaves the hint
 * for item 1, and a blocking pause through the registry clock.
 */
#include "game/screens/spoken_menu.h"

#include "game/context/game_context.h"
#include "platform/clock/clock.h"
#include "platform/registry.h"

int32_t MenuCursorUp(int32_t cursor, int32_t lastItem) {
  const int32_t moved = cursor - 1;
  // With lastItem 4: Up from 0 gives 1, from 1 gives 4, and from 3 gives 2.
  if (moved < 0) return 1;
  if (moved == 0) return lastItem;
  return moved;
}

int32_t MenuCursorDown(int32_t cursor, int32_t lastItem) {
  const int32_t moved = cursor + 1;
  return moved > lastItem ? 1 : moved;
}

bool HintHasEnded(GameContext& ctx, Sound hint, int32_t& cursor) {
  if (SoundIsPlaying(hint) || !ctx.TimerActive || cursor != 0) return false;
  ctx.TimerActive = 0;
  cursor = 1;
  return true;
}

void PauseGame(uint32_t milliseconds) {
  platform::Registry().clock->SleepMs(milliseconds);
}
