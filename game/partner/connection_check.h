#pragma once

#include <cstdint>
#include <string_view>

struct GameContext;

// The question before the lobby (StateConnectionCheck): is this computer on
// the internet? Y opens the lobby, N and Escape go back to the main menu.

inline constexpr std::string_view kConnectionCheckClip = "game\\check_connected.vgz";

// Plays the question; false when its clip does not load.
bool ConnectionCheckEnter(GameContext& ctx);
void ConnectionCheckKey(GameContext& ctx, uint32_t key);
