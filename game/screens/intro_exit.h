#pragma once

#include <cstdint>

struct GameContext;

// The clips that frame a run: the intro, the exit sentence and the ending of a match.

// First paint after a good startup.
void StartIntro(GameContext& ctx);
void IntroKey(GameContext& ctx, uint32_t key);
void IntroTick(GameContext& ctx);

// Plays "game\exit_game.vgz" to its end; the window closes afterwards.
void PlayExitSentence(GameContext& ctx);

// A match has ended and GameState is StateGameOver: voices how it ended.
void PlayEndingSound(GameContext& ctx);
void GameOverKey(GameContext& ctx, uint32_t key);
void GameOverTick(GameContext& ctx);
