/*
 * Runs the learn menu over its four clips, which stay loaded: Up and Down move LearnMenuCursor
 * over hint, lesson 1, lesson 2 and back, and each move speaks the new item. While ActiveLesson is
 * nonzero, every key goes to the lesson instead, and ReturnToLearnMenu clears it when the lesson
 * ends.
 */
#include "game/screens/learn_menu.h"

#include "game/screens/learn_lessons.h"
#include "game/screens/main_menu.h"
#include "game/screens/spoken_menu.h"
#include "game/context/game_context.h"
#include "game/sound/bank.h"
#include "platform/keyboard/virtual_keys.h"

namespace {

// The back item is the last slot of the bank, so the cursor stays within 0 to 3.
constexpr int32_t kBackItem = 3;

void BackToMainMenu(GameContext& ctx) {
  StopBank(ctx.LearnMenuBank);
  ReturnToMainMenu(ctx);
}

void StartLesson(GameContext& ctx) {
  StopBank(ctx.LearnMenuBank);
  // The cursor is 1 or 2 here, which is the lesson number EnterLesson takes; a failed load sets
  // ActiveLesson back to 0, so the keys stay with the menu.
  ctx.ActiveLesson = uint32_t(ctx.LearnMenuCursor);
  if (!EnterLesson(ctx, ctx.ActiveLesson)) ctx.ActiveLesson = 0;
}

}  // namespace

bool LoadLearnMenuBank(GameContext& ctx) {
  return LoadBank(ctx, ctx.LearnMenuBank, kLearnMenuClipNames);
}

void ReleaseLearnMenuBank(GameContext& ctx) {
  ReleaseBank(ctx.LearnMenuBank);
}

bool EnterLearnMenu(GameContext& ctx) {
  ctx.LearnMenuCursor = 0;
  StopMenuMusic(ctx);
  PlayLearnItem(ctx);
  ctx.ActiveLesson = 0;
  return true;
}

void PlayLearnItem(GameContext& ctx) {
  PlayBankItem(ctx.LearnMenuBank, size_t(ctx.LearnMenuCursor));
}

void ReturnToLearnMenu(GameContext& ctx) {
  // LearnMenuCursor is kept, so the player hears the lesson they have just left.
  ctx.GameState = StateLearnSounds;
  ctx.ActiveLesson = 0;
  PlayLearnItem(ctx);
}

void LearnMenuKey(GameContext& ctx, uint32_t key) {
  if (ctx.ActiveLesson != 0) {
    LessonKey(ctx, key);
    return;
  }
  switch (key) {
    case platform::vk::kUp:
      ctx.LearnMenuCursor = MenuCursorUp(ctx.LearnMenuCursor, kBackItem);
      PlayLearnItem(ctx);
      break;
    case platform::vk::kDown:
      ctx.LearnMenuCursor = MenuCursorDown(ctx.LearnMenuCursor, kBackItem);
      PlayLearnItem(ctx);
      break;
    case platform::vk::kEnter:
      // Unlike the other menus, Enter on the hint chooses nothing here.
      if (ctx.LearnMenuCursor == kBackItem) {
        BackToMainMenu(ctx);
      } else if (ctx.LearnMenuCursor != 0) {
        StartLesson(ctx);
      }
      break;
    case platform::vk::kEscape:
      BackToMainMenu(ctx);
      break;
    default:
      break;
  }
}

void LearnMenuTick(GameContext& ctx) {
  if (HintHasEnded(ctx, ctx.LearnMenuBank[0], ctx.LearnMenuCursor)) PlayLearnItem(ctx);
}
