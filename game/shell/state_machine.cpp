#include "game/shell/state_machine.h"

#include "game/match/computer_match.h"
#include "game/shell/game_context.h"

bool DispatchKey(GameContext& ctx, uint32_t key, bool repeat, bool leftSide) {
  switch (ctx.GameState) {
    case StateMatchComputer:
      ComputerMatchKey(ctx, key, repeat, leftSide);
      return true;
    default:
      return true;
  }
}

void DispatchKeyUp(GameContext& ctx, uint32_t key) {
  switch (ctx.GameState) {
    case StateMatchComputer:
      ComputerMatchKeyUp(ctx, key);
      break;
    default:
      break;
  }
}

void DispatchTick(GameContext& ctx) {
  switch (ctx.GameState) {
    case StateMatchComputer:
      ComputerMatchTick(ctx);
      break;
    default:
      break;
  }
}

bool EnterStateScreen(GameContext& ctx) {
  switch (ctx.GameState) {
    case StateMatchComputer:
      return StartComputerMatch(ctx);
    default:
      return true;
  }
}
