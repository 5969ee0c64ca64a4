#include "game/shell/state_machine.h"

#include "game/shell/game_context.h"

bool DispatchKey(GameContext& ctx, uint32_t key, bool repeat, bool leftSide) {
  (void)key;
  (void)repeat;
  (void)leftSide;
  switch (ctx.GameState) {
    default:
      return true;
  }
}

void DispatchKeyUp(GameContext& ctx, uint32_t key) {
  (void)key;
  switch (ctx.GameState) {
    default:
      break;
  }
}

void DispatchTick(GameContext& ctx) {
  switch (ctx.GameState) {
    default:
      break;
  }
}

bool EnterStateScreen(GameContext& ctx) {
  switch (ctx.GameState) {
    default:
      return true;
  }
}
