#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/match/match_areas.h"
#include "game/screens/screen_areas.h"
#include "game/shell/game_state.h"

namespace platform {
class AudioDevice;
}

// Every clip file is read into this one buffer (see game/sound/sound_file.h).
constexpr size_t kFileBufferSize = 10'000'000;

// The game's one record of run-time state. main() owns the single instance and
// every module is handed it directly. The screens keep their banks, cursors and
// flags in their own areas, gathered here as bases so that each stays in the
// folder of its screens.
struct GameContext : ScreenAreas, MatchAreas {
  // Shell
  uint32_t GameState = StateIntro;
  uint32_t TimerActive = 0;
  bool StartupOk = false;
  uint32_t IntroStarted = 0;
  std::string BasePath;  // the game folder, ending in '/'
  platform::AudioDevice* SoundDevice = nullptr;
  std::vector<uint8_t> FileBuffer = std::vector<uint8_t>(kFileBufferSize);
  size_t FileBytesRead = 0;  // how much of FileBuffer the last ReadSoundFile filled

  // Game flow
  uint32_t Difficulty = 0;
  uint32_t Score = 0;
  uint32_t EndingKind = 0;
  uint32_t OnlineScore = 0;
  uint32_t StagesCompleted = 0;
  bool EndedBySaving = false;
  bool MatchHelpActive = false;
  bool ChatActive = false;
  bool InvitationExchanged = false;
  std::string PlayerLogin;
  std::string PlayerFirstName;
  std::string PlayerLastName;
};
