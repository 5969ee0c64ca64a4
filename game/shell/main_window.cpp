/*
 * Handles the startup, painting, ticking and shutdown of the game's one window. StartMainWindow
 * opens the window, finds the game folder and reads the profile names; without them it asks the
 * loop to close at once. Otherwise SecondInitialisation opens sound, starts the tick clock and the
 * joystick, and loads the startup banks. Settings, scale and the chat controls are applied next,
 * and then the window is shown. The intro starts at the first paint after a good startup, and
 * ShutDownMainWindow releases what startup set up.
 */
#include "game/shell/main_window.h"

#include <cstdlib>
#include <ctime>
#include <string>

#include "game/context/game_context.h"
#include "game/screens/difficulty_menu.h"
#include "game/screens/intro_exit.h"
#include "game/screens/learn_menu.h"
#include "game/screens/main_menu.h"
#include "game/screens/score_announcer.h"
#include "game/shell/chat_controls.h"
#include "game/shell/joystick_input.h"
#include "game/shell/partner_wiring.h"
#include "game/shell/settings.h"
#include "game/shell/state_machine.h"
#include "game/sound/sound.h"
#include "platform/audio/audio_device.h"
#include "platform/clock/clock.h"
#include "platform/message_box/message_boxes.h"
#include "platform/process/program_path.h"
#include "platform/registry.h"
#include "platform/window/window.h"
#include "profile/profile.h"
#include "resources/resources.h"

#ifndef COURTWISE_VERSION
#error "COURTWISE_VERSION must name the program's version"
#endif

namespace {

constexpr const char* kCaption = "Courtwise";
constexpr const char* kErrorCaption = "Error!";
constexpr const char* kProfileName = "config.dat";
constexpr const char* kConfigureFirstWave = "game/say_config_first.wav";

// Startup failures also name their cause and the way out, after a blank line,
// so that the player is never left with a silent window or none at all.
constexpr const char* kNoWindowText =
    "The game cannot start: there is no display to open the game's window on.\n\n"
    "Start Courtwise from a desktop session.";
constexpr const char* kNoProgramPathText =
    "The game cannot start: it cannot find its own folder.\n\n"
    "The path of the running program is unknown; the game's sounds and the "
    "player's profile are found beside it.";
constexpr const char* kNoSoundDeviceText =
    "DSound not created\n\n"
    "No sound device could be opened, so nothing of the game can be heard. Check that "
    "headphones or speakers are connected and that the sound system (PipeWire or "
    "PulseAudio) is running, then start the game again.";

std::string NoProfileText(const std::string& gameFolder) {
  return "The game cannot start: there is no profile yet.\n\n"
         "Start courtwisecfg in the game folder " +
         gameFolder +
         " and enter your first name, last name, e-mail address and login; then start "
         "the game again.";
}

void ShowMessage(std::string_view text, std::string_view caption) {
  if (platform::MessageBoxes* boxes = platform::Registry().messageBoxes) boxes->Show(text, caption);
}

bool OpenWindow(GameContext& ctx) {
  platform::Window* window = platform::Registry().window;
  platform::WindowSpec spec;
  spec.caption = kCaption;
  spec.width = kClientWidth;
  spec.height = kClientHeight;
  spec.picture = resources::CourtPicture();
  spec.icon = resources::WindowIcon();
  // A missing window service counts as a failed open, and ctx.MainWindow stays unset.
  if (!window || !window->Open(spec)) return false;
  ctx.MainWindow = window;
  return true;
}

// Without a profile the game says how to make one, then goes away.
bool ReadPlayerNames(GameContext& ctx) {
  const auto names = profile::ReadNames(ctx.BasePath + kProfileName);
  if (!names) {
    // The spoken instruction plays only when an audio service is registered; the message box
    // follows either way.
    if (platform::AudioDevice* audio = platform::Registry().audio)
      audio->PlayWaveFile(ctx.BasePath + kConfigureFirstWave, true);
    ShowMessage(NoProfileText(ctx.BasePath), kErrorCaption);
    return false;
  }
  ctx.PlayerFirstName = names->first;
  ctx.PlayerLastName = names->last;
  return true;
}

void StartTimer(GameContext& ctx) {
  ctx.TimerRunning = true;
  // The first tick falls one period after startup.
  ctx.NextTickMs = platform::Registry().clock->NowMs() + kTickMs;
}

// In this order; a bank that fails leaves the ones after it unloaded.
bool LoadStartupBanks(GameContext& ctx) {
  return LoadMainMenuBank(ctx) && LoadDifficultyBank(ctx) && LoadScoreClips(ctx) &&
         LoadLearnMenuBank(ctx);
}

bool ReadPlayerLogin(GameContext& ctx) {
  const auto login = profile::ReadLogin(ctx.BasePath + kProfileName);
  if (!login) return false;
  ctx.PlayerLogin = *login;
  return true;
}

// Each step only after the ones before it worked; whatever they set up keeps
// working when a later one fails.
bool SecondInitialisation(GameContext& ctx) {
  if (!CreateSoundDevice(ctx)) {
    ShowMessage(kNoSoundDeviceText, kErrorCaption);
    return false;
  }
  StartTimer(ctx);
  SetUpJoystick(ctx);
  // Seeds the C random generator from the clock, so each run differs.
  std::srand(unsigned(std::time(nullptr)));
  if (!LoadStartupBanks(ctx)) return false;
  // Puts the shell into the intro with screen ticks enabled and the session flags cleared.
  ctx.GameState = StateIntro;
  ctx.TimerActive = 1;
  ctx.EndedBySaving = false;
  ctx.ChatActive = false;
  ctx.InvitationExchanged = false;
  // The login is read last, and its failure counts as a failed second initialisation.
  return ReadPlayerLogin(ctx);
}

}  // namespace

bool StartMainWindow(GameContext& ctx) {
  if (!OpenWindow(ctx)) {
    ShowMessage(kNoWindowText, kErrorCaption);
    return false;
  }
  WirePartnerLink(ctx);
  ctx.StartupOk = true;
  const std::string& programPath = platform::Registry().programPath;
  ctx.BasePath = platform::FolderOfProgram(programPath);
  ctx.MatchHelpActive = false;
  if (programPath.empty()) ShowMessage(kNoProgramPathText, kErrorCaption);
  // Answers true with CloseRequested set, so RunGame skips its loop and goes straight to shutdown
  // with the window never shown.
  if (programPath.empty() || !ReadPlayerNames(ctx)) {
    ctx.StartupOk = false;
    ctx.CloseRequested = true;
    return true;
  }
  // A failed second initialisation is reported but not fatal: the window still opens with whatever
  // steps had worked.
  if (!SecondInitialisation(ctx)) ShowMessage("Error in second initialisation", kErrorCaption);
  // After the profile: the identifier defaults to its login.
  ReadSettings(ctx);
  ctx.MainWindow->SetScale(ctx.WindowScale);
  CreateChatControls(ctx);
  // MainDialog is the same window. It is set only after the chat controls exist, and
  // ShowChatControls and HandleChatKey reach the controls through it.
  ctx.MainDialog = ctx.MainWindow;
  ctx.MainWindow->Show();
  return true;
}

void OnPaint(GameContext& ctx) {
  ctx.MainWindow->Paint();
  // IntroStarted makes the intro start only on the first paint, and never when startup failed.
  if (!ctx.StartupOk || ctx.IntroStarted) return;
  ctx.IntroStarted = 1;
  StartIntro(ctx);
}

void OnTimer(GameContext& ctx) {
  // Joystick events are delivered before the tick, so a screen's tick sees this poll's input.
  if (ctx.JoystickPresent) PollJoystick(ctx);
  // TimerActive gates the screens' tick while TimerRunning keeps the clock going, so polling goes
  // on even while the screens get no tick.
  if (ctx.TimerActive) DispatchTick(ctx);
}

void ShowAboutBox(GameContext& ctx) {
  ctx.MainWindow->ShowAbout("About Courtwise", "Courtwise version " COURTWISE_VERSION);
}

void ShutDownMainWindow(GameContext& ctx) {
  ReleaseMainMenuBank(ctx);
  ReleaseDifficultyBank(ctx);
  ReleaseLearnMenuBank(ctx);
  ReleaseScoreClips(ctx);
  // Clearing TimerRunning stops any further ticks from PumpOnce.
  ctx.TimerRunning = false;
  ReleaseJoystick(ctx);
  // The sound device is released only after the banks and clips are.
  ReleaseSoundDevice(ctx);
  if (ctx.MainWindow) ctx.MainWindow->Close();
}
