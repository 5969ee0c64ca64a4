/*
 * Runs the difficulty menu as a spoken list. DifficultyCursor indexes DifficultyBank, where 0 is
 * the arrow hint, 1 to 5 are the levels and 6 is the way back; each move plays the clip under the
 * cursor. Enter on a level stores the cursor as Difficulty and starts a match against the
 * computer. Escape or the last item returns to the main menu. The bank is loaded and released
 * through LoadDifficultyBank and ReleaseDifficultyBank, not on entry.
 */
#include "game/screens/difficulty_menu.h"

#include "game/match/computer_match.h"
#include "game/screens/main_menu.h"
#include "game/screens/spoken_menu.h"
#include "game/context/game_context.h"
#include "game/sound/bank.h"
#include "platform/keyboard/virtual_keys.h"

namespace {

constexpr int32_t kHardestLevel = 5;
constexpr int32_t kBackItem = 6;
// What a new game starts from.
constexpr uint32_t kNewGameEndingKind = 10;

void BackToMainMenu(GameContext& ctx) {
  StopBank(ctx.DifficultyBank);
  ReturnToMainMenu(ctx);
}

void ChooseLevel(GameContext& ctx) {
  ctx.Difficulty = uint32_t(ctx.DifficultyCursor);
  StopBank(ctx.DifficultyBank);
  ctx.Score = 0;
  ctx.EndingKind = kNewGameEndingKind;
  StartNewGame(ctx);
}

}  // namespace

bool LoadDifficultyBank(GameContext& ctx) {
  return LoadBank(ctx, ctx.DifficultyBank, kDifficultyClipNames);
}

void ReleaseDifficultyBank(GameContext& ctx) {
  ReleaseBank(ctx.DifficultyBank);
}

bool EnterDifficultyMenu(GameContext& ctx) {
  ctx.DifficultyCursor = 0;
  PlayDifficultyItem(ctx);
  return true;
}

void PlayDifficultyItem(GameContext& ctx) {
  PlayBankItem(ctx.DifficultyBank, size_t(ctx.DifficultyCursor));
}

void DifficultyKey(GameContext& ctx, uint32_t key) {
  switch (key) {
    case platform::vk::kUp:
      ctx.DifficultyCursor = MenuCursorUp(ctx.DifficultyCursor, kBackItem);
      PlayDifficultyItem(ctx);
      break;
    case platform::vk::kDown:
      ctx.DifficultyCursor = MenuCursorDown(ctx.DifficultyCursor, kBackItem);
      PlayDifficultyItem(ctx);
      break;
    case platform::vk::kEscape:
      BackToMainMenu(ctx);
      break;
    case platform::vk::kEnter:
      // Enter on the hint item chooses level 1 rather than doing nothing.
      if (ctx.DifficultyCursor == 0) ctx.DifficultyCursor = 1;
      if (ctx.DifficultyCursor <= kHardestLevel) {
        ChooseLevel(ctx);
      } else {
        BackToMainMenu(ctx);
      }
      break;
    default:
      break;
  }
}

void DifficultyTick(GameContext& ctx) {
  if (HintHasEnded(ctx, ctx.DifficultyBank[0], ctx.DifficultyCursor)) PlayDifficultyItem(ctx);
}

void StartNewGame(GameContext& ctx) {
  ctx.StagesCompleted = 0;
  // The state is set before the match starts. When StartComputerMatch fails, it is put back to the
  // difficulty menu and the current item is replayed so the player hears where they are.
  ctx.GameState = StateMatchComputer;
  if (StartComputerMatch(ctx)) {
    StopMenuMusic(ctx);
    ctx.TimerActive = 1;
    return;
  }
  ctx.GameState = StateDifficultyMenu;
  PlayDifficultyItem(ctx);
}
