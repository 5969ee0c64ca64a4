#pragma once

#include <array>
#include <cstdint>
#include <string_view>

struct GameContext;

// The main menu: the hub every other screen is reached from and returns to.

enum MainMenuSlot : int32_t {
  MainMenuHint = 0,
  MainMenuStartGame = 1,
  MainMenuLoadGame = 2,
  MainMenuPartner = 3,
  MainMenuLearn = 4,
  MainMenuFinalScore = 5,
  MainMenuSendScore = 6,
  MainMenuSpeakerTest = 7,
  MainMenuJoystickTest = 8,
  MainMenuLogin = 9,
  MainMenuQuit = 10,
  MainMenuMusic = 11,
  MainMenuNoJoystick = 12,
  MainMenuCantLoadGame = 13,
};

inline constexpr std::array<std::string_view, 14> kMainMenuClipNames{
    "menu\\arrows.vgz",
    "menu\\start_game.vgz",
    "menu\\load_game.vgz",
    "menu\\play_with_partner.vgz",
    "menu\\learn_game_sounds.vgz",
    "menu\\final_score.vgz",
    "menu\\send_score.vgz",
    "menu\\test_speakers.vgz",
    "menu\\test_joystick.vgz",
    "menu\\get_id.vgz",
    "menu\\quit.vgz",
    "menu\\bgrn.vgz",
    "menu\\joystick_un.vgz",
    "menu\\cant_load_game.vgz",
};

bool LoadMainMenuBank(GameContext& ctx);
void ReleaseMainMenuBank(GameContext& ctx);

// The first entry, from the intro: the music starts and the hint is heard.
void EnterMainMenu(GameContext& ctx);
// How every other screen comes back: the player hears the item chosen last.
void ReturnToMainMenu(GameContext& ctx);
// Stops every clip of the menu but its music, and any spelling.
void StopMainMenuSounds(GameContext& ctx);
void PlayMainMenuItem(GameContext& ctx);
// The background music runs through the main and difficulty menus only.
void StopMenuMusic(GameContext& ctx);

// False only when the player chose to quit.
bool MainMenuKey(GameContext& ctx, uint32_t key);
void MainMenuTick(GameContext& ctx);
