/*
 * Hands keys, key releases and ticks to the screen functions of the state held in ctx.GameState,
 * starts the screens that need a start on entry, and moves a new game from stage to stage.
 * AdvanceStage adds one to the state, so the stage screens must be consecutive state numbers. A
 * state without a case takes keys as handled and ignores ticks and releases.
 */
#include "game/shell/state_machine.h"

#include "game/context/game_context.h"
#include "game/match/computer_match.h"
#include "game/match/partner_match.h"
#include "game/partner/chat.h"
#include "game/partner/connection_check.h"
#include "game/partner/lobby.h"
#include "game/scores/send_score.h"
#include "game/screens/difficulty_menu.h"
#include "game/screens/intro_exit.h"
#include "game/screens/learn_menu.h"
#include "game/screens/main_menu.h"
#include "game/screens/score_announcer.h"
#include "game/screens/speaker_joystick_test.h"

namespace {

// A new game is over after this many stages.
constexpr uint32_t kStagesPerGame = 4;

}  // namespace

// StateChat has no case here, so keys in the chat reach no screen.
bool DispatchKey(GameContext& ctx, uint32_t key, bool repeat, bool leftSide) {
  switch (ctx.GameState) {
    case StateIntro:
      IntroKey(ctx, key);
      return true;
    case StateMainMenu:
      // MainMenuKey answers false when the player chose to quit.
      if (MainMenuKey(ctx, key)) return true;
      PlayExitSentence(ctx);
      return false;
    case StateDifficultyMenu:
      DifficultyKey(ctx, key);
      return true;
    case StateLearnSounds:
      LearnMenuKey(ctx, key);
      return true;
    case StateFinalScore:
      FinalScoreKey(ctx, key);
      return true;
    case StateGameOver:
      GameOverKey(ctx, key);
      return true;
    case StateMatchComputer:
      ComputerMatchKey(ctx, key, repeat, leftSide);
      return true;
    case StateMatchPartner:
      PartnerMatchKey(ctx, key, repeat, leftSide);
      return true;
    case StateJoystickTest:
      JoystickTestKey(ctx, key);
      return true;
    case StateSendScore:
      SendScoreKey(ctx, key);
      return true;
    case StateLobby:
      LobbyKey(ctx, key);
      return true;
    case StateConnectionCheck:
      ConnectionCheckKey(ctx, key);
      return true;
    // True keeps the program running for any state without a key handler.
    default:
      return true;
  }
}

void DispatchKeyUp(GameContext& ctx, uint32_t key) {
  switch (ctx.GameState) {
    case StateMatchComputer:
      ComputerMatchKeyUp(ctx, key);
      break;
    case StateMatchPartner:
      PartnerMatchKeyUp(ctx, key);
      break;
    default:
      break;
  }
}

// The joystick test, the score sending and the connection check get no ticks here, only keys.
void DispatchTick(GameContext& ctx) {
  switch (ctx.GameState) {
    case StateIntro:
      IntroTick(ctx);
      break;
    case StateMainMenu:
      MainMenuTick(ctx);
      break;
    case StateDifficultyMenu:
      DifficultyTick(ctx);
      break;
    case StateLearnSounds:
      LearnMenuTick(ctx);
      break;
    case StateFinalScore:
      FinalScoreTick(ctx);
      break;
    case StateGameOver:
      GameOverTick(ctx);
      break;
    case StateMatchComputer:
      ComputerMatchTick(ctx);
      break;
    case StateChat:
      ChatTick(ctx);
      break;
    case StateLobby:
      LobbyTick(ctx);
      break;
    case StateMatchPartner:
      PartnerMatchTick(ctx);
      break;
    default:
      break;
  }
}

// Only these states have a start; a false answer makes AdvanceStage end the game.
bool EnterStateScreen(GameContext& ctx) {
  switch (ctx.GameState) {
    case StateMatchComputer:
      return StartComputerMatch(ctx);
    case StateMatchPartner:
      return InitPartnerMatch(ctx);
    case StateJoystickTest:
      return EnterJoystickTest(ctx);
    // The partner game's screens are not part of this program yet: they fail
    // to start, as a screen whose clips did not load, so that no caller leaves
    // the player in a state that takes no key and no tick.
    case StateLobby:
    case StateChat:
    case StateConnectionCheck:
      return false;
    default:
      return true;
  }
}

void AdvanceStage(GameContext& ctx) {
  ctx.StagesCompleted += 1;
  // With four stages, the third call raises the count from 2 to 3 and enters the next state; the
  // fourth raises it to 4 and ends the game.
  if (ctx.StagesCompleted < kStagesPerGame) {
    ctx.GameState += 1;
    // A stage screen that cannot start ends the game rather than leaving a state with no screen.
    if (EnterStateScreen(ctx)) return;
  }
  ctx.GameState = StateGameOver;
  PlayEndingSound(ctx);
}

void ResumeAfterOverlay(GameContext& ctx, uint32_t openedFrom) {
  // If the state changed while the overlay was open, nothing resumes.
  if (ctx.GameState != openedFrom) return;
  switch (ctx.GameState) {
    case StateMatchComputer:
      ResumeMatch(ctx);
      break;
    case StateMatchPartner:
      ReturnFromPartnerHelp(ctx);
      break;
    default:
      break;
  }
}
