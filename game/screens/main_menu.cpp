/*
 * Runs the main menu over a fourteen-clip bank indexed by MainMenuSlot: the cursor visits slots 0
 * to 10, slot 11 is the looping music, and 12 and 13 are messages. Enter hands the item to
 * ActivateItem. Most item handlers set GameState before they enter their screen and set
 * StateMainMenu back when entry fails. Other screens come back through ReturnToMainMenu, and
 * MainMenuTick moves a login spelling on.
 */
#include "game/screens/main_menu.h"

#include <fstream>

#include "game/context/game_context.h"
#include "game/match/saved_match.h"
#include "game/partner/connection_check.h"
#include "game/scores/send_score.h"
#include "game/screens/difficulty_menu.h"
#include "game/screens/learn_menu.h"
#include "game/screens/score_announcer.h"
#include "game/screens/speaker_joystick_test.h"
#include "game/screens/spoken_menu.h"
#include "game/sound/bank.h"
#include "platform/file/regular_file.h"
#include "platform/keyboard/virtual_keys.h"

namespace {

// This is the cursor's upper bound: the slots after MainMenuQuit hold music and messages, never
// items.
constexpr int32_t kLastItem = MainMenuQuit;

Sound MenuClip(const GameContext& ctx, MainMenuSlot slot) {
  return ctx.MainMenuBank[size_t(slot)];
}

void LoopMenuMusicFromStart(GameContext& ctx) {
  SoundLoop(MenuClip(ctx, MainMenuMusic), 0, 0);
}

// A message the player must hear before the menu speaks again.
void SayMessageThenItem(GameContext& ctx, MainMenuSlot message) {
  // Waits for the message to end; PlayMainMenuItem then stops the other menu clips before it
  // speaks the cursor's item.
  SoundPlayAndWait(MenuClip(ctx, message), 0, 0);
  PlayMainMenuItem(ctx);
}

void StartGameItem(GameContext& ctx) {
  StopMainMenuSounds(ctx);
  ctx.GameState = StateDifficultyMenu;
  // The music is left running because it carries on into the difficulty menu; TimerActive is set
  // only once that menu has been entered.
  if (!EnterDifficultyMenu(ctx)) {
    ctx.GameState = StateMainMenu;
    return;
  }
  ctx.TimerActive = 1;
}

// A pipe or folder named "game.dat" does not count, and never stalls the menu.
bool SavedMatchFileOpens(const GameContext& ctx) {
  return bool(platform::RegularFile(ctx.BasePath + "game.dat"));
}

// A saved match whose first field is not 1 is left alone without a word.
void LoadGameItem(GameContext& ctx) {
  StopMainMenuSounds(ctx);
  if (!SavedMatchFileOpens(ctx)) {
    SayMessageThenItem(ctx, MainMenuCantLoadGame);
    return;
  }
  if (!SavedMatchReadable(ctx)) return;
  // Only a resumed match stops the music; a failed resume keeps the menu and says the load failed.
  if (ResumeSavedMatch(ctx)) {
    StopMenuMusic(ctx);
    return;
  }
  SayMessageThenItem(ctx, MainMenuCantLoadGame);
}

void PartnerItem(GameContext& ctx) {
  ctx.GameState = StateConnectionCheck;
  if (!ConnectionCheckEnter(ctx)) {
    // The music was never stopped on this path, so after a failure it is still playing under the
    // spoken item.
    ctx.GameState = StateMainMenu;
    PlayMainMenuItem(ctx);
    return;
  }
  StopMenuMusic(ctx);
}

void LearnItem(GameContext& ctx) {
  ctx.GameState = StateLearnSounds;
  // EnterLearnMenu stops the music itself, so only the item clips are stopped here.
  StopMainMenuSounds(ctx);
  if (!EnterLearnMenu(ctx)) {
    ctx.GameState = StateMainMenu;
    return;
  }
  ctx.TimerActive = 1;
}

void FinalScoreItem(GameContext& ctx) {
  ctx.GameState = StateFinalScore;
  StopMainMenuSounds(ctx);
  StartFinalScore(ctx);
}

void SendScoreItem(GameContext& ctx) {
  // With no points, Enter stays silent and the menu keeps the keys.
  if (ctx.Score == 0) return;
  ctx.GameState = StateSendScore;
  StopMainMenuSounds(ctx);
  if (!SendScoreEnter(ctx)) ctx.GameState = StateMainMenu;
}

void SpeakerTestItem(GameContext& ctx) {
  ctx.GameState = StateSpeakerTest;
  StopMainMenuSounds(ctx);
  if (!RunSpeakerTest(ctx)) ctx.GameState = StateMainMenu;
}

void JoystickTestItem(GameContext& ctx) {
  StopMainMenuSounds(ctx);
  if (!ctx.JoystickPresent) {
    // The message plays without waiting and GameState stays StateMainMenu, so the menu keeps the
    // keys.
    SoundPlay(MenuClip(ctx, MainMenuNoJoystick), 0, 0);
    return;
  }
  ctx.GameState = EnterJoystickTest(ctx) ? StateJoystickTest : StateMainMenu;
}

void LoginItem(GameContext& ctx) {
  // A second Enter while the login is being spelled is ignored; TimerActive lets MainMenuTick step
  // the spelling one clip at a time.
  if (ctx.SpellingActive) return;
  StopMainMenuSounds(ctx);
  SpellOut(ctx, ctx.PlayerLogin);
  ctx.SpellingActive = 1;
  ctx.TimerActive = 1;
}

bool QuitItem(GameContext& ctx) {
  StopMainMenuSounds(ctx);
  StopMenuMusic(ctx);
  // MainMenuKey passes this false up as the request to quit.
  return false;
}

bool ActivateItem(GameContext& ctx) {
  switch (ctx.MainMenuCursor) {
    case MainMenuStartGame:
      StartGameItem(ctx);
      break;
    case MainMenuLoadGame:
      LoadGameItem(ctx);
      break;
    case MainMenuPartner:
      PartnerItem(ctx);
      break;
    case MainMenuLearn:
      LearnItem(ctx);
      break;
    case MainMenuFinalScore:
      FinalScoreItem(ctx);
      break;
    case MainMenuSendScore:
      SendScoreItem(ctx);
      break;
    case MainMenuSpeakerTest:
      SpeakerTestItem(ctx);
      break;
    case MainMenuJoystickTest:
      JoystickTestItem(ctx);
      break;
    case MainMenuLogin:
      LoginItem(ctx);
      break;
    case MainMenuQuit:
      return QuitItem(ctx);
    // Any other cursor value does nothing; MainMenuKey has already turned Enter on the hint into
    // Start game.
    default:
      break;
  }
  return true;
}

}  // namespace

bool LoadMainMenuBank(GameContext& ctx) {
  return LoadBank(ctx, ctx.MainMenuBank, kMainMenuClipNames);
}

void ReleaseMainMenuBank(GameContext& ctx) {
  ReleaseBank(ctx.MainMenuBank);
}

void EnterMainMenu(GameContext& ctx) {
  ctx.MainMenuCursor = MainMenuHint;
  LoopMenuMusicFromStart(ctx);
  SoundPlay(MenuClip(ctx, MainMenuHint), 0, 0);
  ctx.SpellingActive = 0;
}

void ReturnToMainMenu(GameContext& ctx) {
  ctx.GameState = StateMainMenu;
  // Music that is already looping is not restarted, so coming back from the difficulty menu keeps
  // it going; after a screen that stopped it, it starts again from the beginning.
  if (!SoundIsLooping(MenuClip(ctx, MainMenuMusic))) LoopMenuMusicFromStart(ctx);
  PlayMainMenuItem(ctx);
}

void StopMainMenuSounds(GameContext& ctx) {
  for (size_t slot = 0; slot < ctx.MainMenuBank.size(); ++slot) {
    // MainMenuMusic is skipped so the background music survives every change of item.
    if (slot != MainMenuMusic) SoundStop(ctx.MainMenuBank[slot]);
  }
  SpellStop(ctx);
  ctx.SpellingActive = 0;
}

void PlayMainMenuItem(GameContext& ctx) {
  // Stopping first keeps quick key presses from stacking items on top of each other.
  StopMainMenuSounds(ctx);
  SoundPlay(ctx.MainMenuBank[size_t(ctx.MainMenuCursor)], 0, 0);
}

void StopMenuMusic(GameContext& ctx) {
  SoundStop(MenuClip(ctx, MainMenuMusic));
}

bool MainMenuKey(GameContext& ctx, uint32_t key) {
  switch (key) {
    case platform::vk::kUp:
      ctx.MainMenuCursor = MenuCursorUp(ctx.MainMenuCursor, kLastItem);
      PlayMainMenuItem(ctx);
      return true;
    case platform::vk::kDown:
      ctx.MainMenuCursor = MenuCursorDown(ctx.MainMenuCursor, kLastItem);
      PlayMainMenuItem(ctx);
      return true;
    case platform::vk::kEscape:
      return QuitItem(ctx);
    case platform::vk::kEnter:
      if (ctx.MainMenuCursor == MainMenuHint) ctx.MainMenuCursor = MainMenuStartGame;
      return ActivateItem(ctx);
    default:
      return true;
  }
}

void MainMenuTick(GameContext& ctx) {
  // When SpellStep returns false the spelling is over, and LoginItem can start another.
  if (ctx.SpellingActive) ctx.SpellingActive = SpellStep(ctx) ? 1 : 0;
  if (HintHasEnded(ctx, MenuClip(ctx, MainMenuHint), ctx.MainMenuCursor)) PlayMainMenuItem(ctx);
}
