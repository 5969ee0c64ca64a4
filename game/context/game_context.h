#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/context/game_state.h"
#include "game/match/match_areas.h"
#include "game/partner/chat_areas.h"
#include "game/partner/lobby_areas.h"
#include "game/partner/partner_areas.h"
#include "game/scores/score_areas.h"
#include "game/screens/screen_areas.h"

namespace platform {
class AudioDevice;
class Joystick;
class Window;
using ControlId = uint32_t;
}  // namespace platform

// Every clip file is read into this one buffer (see game/sound/sound_file.h).
constexpr size_t kFileBufferSize = 10'000'000;

// The game's one record of run-time state. main() owns the single instance and
// every module is handed it directly. The screens keep their banks, cursors and
// flags in their own areas, gathered here as bases so that each stays in the
// folder of its screens.
struct GameContext : ScreenAreas, MatchAreas, PartnerAreas, LobbyAreas, ScoreAreas, ChatAreas {
  // Shell
  uint32_t GameState = StateIntro;
  uint32_t TimerActive = 0;
  bool StartupOk = false;
  uint32_t IntroStarted = 0;
  std::string BasePath;  // the game folder, ending in '/'
  platform::AudioDevice* SoundDevice = nullptr;
  platform::Window* MainWindow = nullptr;
  // The window as the chat reaches it to show and fill its controls; set
  // once startup has created them.
  platform::Window* MainDialog = nullptr;
  // The joystick service, and the device while one is open.
  platform::Joystick* JoystickInput = nullptr;
  platform::Joystick* JoystickDevice = nullptr;
  uint32_t JoystickPresent = 0;
  // Buttons 0 to 3: 1 from the poll that saw the button go down until the
  // poll that sees it up.
  std::array<uint8_t, 4> ButtonLatch{};
  // The 50 ms timer: running from startup to shutdown, and when it is due.
  bool TimerRunning = false;
  uint64_t NextTickMs = 0;
  // Set by anything that closes the window; the main loop then shuts down.
  bool CloseRequested = false;
  // The speech server's window and the message that reaches it, filled in
  // by the speech link; 0 and empty while it is down.
  std::string SpeechWindow;
  uint32_t SpeechMessage = 0;
  // The chat's four controls, created hidden at startup.
  platform::ControlId ChatListCaption = 0;
  platform::ControlId ChatList = 0;
  platform::ControlId ChatInputCaption = 0;
  platform::ControlId ChatInput = 0;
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

  // The game's settings (the settings file in the game folder): the web
  // server's base address ("http://host:port", no trailing '/'), the two
  // identities sent to it, and the partner link's own address (empty: all
  // local addresses).
  std::string ServerAddress = "http://127.0.0.1:8750";
  std::string PlayerIdentifier;
  std::string PlayerUserId;
  std::string LinkAddress;
  // The whole factor the window is shown at; 0: as large as suits the display.
  int WindowScale = 0;
};
