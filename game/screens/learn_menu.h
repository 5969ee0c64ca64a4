#pragma once

#include <array>
#include <cstdint>
#include <string_view>

struct GameContext;

// The learn menu: two lessons of the game's sounds and the way back.

inline constexpr std::array<std::string_view, 4> kLearnMenuClipNames{
    "Levels\\level_arrows.vgz",
    "Levels\\1.vgz",
    "Levels\\2.vgz",
    "game\\return_to_preview_menu.vgz",
};

bool LoadLearnMenuBank(GameContext& ctx);
void ReleaseLearnMenuBank(GameContext& ctx);

// Always true: its bank is loaded at startup. The caller sets TimerActive after.
bool EnterLearnMenu(GameContext& ctx);
void PlayLearnItem(GameContext& ctx);
// A lesson that ends gives the keys back to the menu, which speaks its item.
void ReturnToLearnMenu(GameContext& ctx);
void LearnMenuKey(GameContext& ctx, uint32_t key);
void LearnMenuTick(GameContext& ctx);
