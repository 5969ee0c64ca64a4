#pragma once

#include <array>
#include <cstdint>
#include <string_view>

struct GameContext;

// The difficulty menu: five levels and the way back; a level starts a new game.

inline constexpr std::array<std::string_view, 7> kDifficultyClipNames{
    "difficulty\\difficulty_arrows.vgz",
    "difficulty\\easy.vgz",
    "difficulty\\middle.vgz",
    "difficulty\\hard1.vgz",
    "difficulty\\super.vgz",
    "difficulty\\hard.vgz",
    "game\\return_to_menu.vgz",
};

bool LoadDifficultyBank(GameContext& ctx);
void ReleaseDifficultyBank(GameContext& ctx);

// Always true: its bank is loaded at startup. The caller sets TimerActive after.
bool EnterDifficultyMenu(GameContext& ctx);
void PlayDifficultyItem(GameContext& ctx);
void DifficultyKey(GameContext& ctx, uint32_t key);
void DifficultyTick(GameContext& ctx);
// Starts the match against the computer at the chosen level.
void StartNewGame(GameContext& ctx);
