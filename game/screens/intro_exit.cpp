#include "game/screens/intro_exit.h"

#include <array>
#include <string_view>

#include "game/context/game_context.h"
#include "game/screens/main_menu.h"
#include "game/screens/score_announcer.h"
#include "platform/keyboard/virtual_keys.h"

namespace {

// Endings the score decided each have a clip (20 a match won, 30 a match lost
// to the computer, 40 a partner match lost); every lower EndingKind is a game over.
struct DecidedEnding {
  uint32_t kind;
  std::string_view clip;
};
constexpr std::array<DecidedEnding, 3> kDecidedEndings{{
    {20, "game\\victory1.vgz"},
    {30, "game\\victory2.vgz"},
    {40, "game\\victory3.vgz"},
}};
constexpr uint32_t kLowestDecidedEnding = 20;

// Empty when the ending has no clip of its own.
std::string_view EndingClipName(const GameContext& ctx) {
  if (ctx.EndedBySaving) return "game\\save_game.vgz";
  for (const DecidedEnding& ending : kDecidedEndings) {
    if (ctx.EndingKind == ending.kind) return ending.clip;
  }
  return ctx.EndingKind < kLowestDecidedEnding ? "game\\say_game_over.vgz" : "";
}

void IntroToMainMenu(GameContext& ctx) {
  SoundRelease(ctx.IntroClip);
  ctx.GameState = StateMainMenu;
  EnterMainMenu(ctx);
}

void GameOverToFinalScore(GameContext& ctx) {
  SoundRelease(ctx.EndingClip);
  ctx.GameState = StateFinalScore;
  StartFinalScore(ctx);
}

}  // namespace

void StartIntro(GameContext& ctx) {
  ctx.IntroClip = LoadSound(ctx, "game\\game_intro.vgz");
  SoundPlay(ctx.IntroClip, 0, 0);
}

void IntroKey(GameContext& ctx, uint32_t key) {
  if (key != platform::vk::kControl) return;
  SoundStop(ctx.IntroClip);
  IntroToMainMenu(ctx);
}

void IntroTick(GameContext& ctx) {
  if (SoundIsPlaying(ctx.IntroClip)) return;
  IntroToMainMenu(ctx);
}

void PlayExitSentence(GameContext& ctx) {
  SoundRelease(ctx.EndingClip);
  ctx.EndingClip = LoadSound(ctx, "game\\exit_game.vgz");
  SoundPlayAndWait(ctx.EndingClip, 0, 0);
  SoundRelease(ctx.EndingClip);
}

void PlayEndingSound(GameContext& ctx) {
  SoundRelease(ctx.EndingClip);
  const std::string_view name = EndingClipName(ctx);
  if (name.empty()) return;
  ctx.EndingClip = LoadSound(ctx, name);
  SoundPlay(ctx.EndingClip, 0, 0);
  // The ticks run on even when the clip cannot be loaded: the match has
  // stopped them, and the player would otherwise be left in silence until
  // pressing Control.
  ctx.TimerActive = 1;
}

void GameOverKey(GameContext& ctx, uint32_t key) {
  if (key == platform::vk::kControl) GameOverToFinalScore(ctx);
}

void GameOverTick(GameContext& ctx) {
  if (SoundIsPlaying(ctx.EndingClip)) return;
  ctx.TimerActive = 0;
  GameOverToFinalScore(ctx);
}
