/*
 * Runs the whole game on simulated window, joystick and message-box services. The constructor
 * plugs these into the platform registry, so the game code reaches them where it would reach the
 * real ones, and ResetGame gives a fresh context rooted in the scratch game folder. Helpers write
 * the profile and the sound clips that startup loads, and the Enter methods reach a given screen
 * by pressing keys through the menus. Each input helper queues an event and pumps the main loop
 * until the queue is empty. Once the game asks to close, FinishIfClosed shuts the window down a
 * single time.
 */
#include "tests/shell/game_harness.h"

#include <fstream>
#include <stdexcept>

#include "game/match/match_areas.h"
#include "game/match/match_clips.h"
#include "game/screens/difficulty_menu.h"
#include "game/screens/help.h"
#include "game/screens/learn_menu.h"
#include "game/screens/main_menu.h"
#include "game/screens/score_announcer.h"
#include "game/screens/speaker_joystick_test.h"
#include "game/shell/main_loop.h"
#include "game/shell/main_window.h"
#include "game/sound/sound_file.h"
#include "platform/audio/riff_wave.h"
#include "platform/keyboard/virtual_keys.h"
#include "platform/registry.h"

namespace testing_support {

namespace {

// One row of the table that StrokeOf searches.
struct KnownKey {
  uint32_t virtualKey;
  uint8_t scanCode;
  bool extended;
};

// Left Control and left Shift: the right ones are told apart by the test.
constexpr KnownKey kKnownKeys[] = {
    {platform::vk::kEscape, 0x01, false},
    {platform::vk::kBackspace, 0x0E, false},
    {platform::vk::kTab, 0x0F, false},
    {platform::vk::kEnter, 0x1C, false},
    {platform::vk::kControl, 0x1D, false},
    {platform::vk::kShift, 0x2A, false},
    {platform::vk::kAlt, 0x38, false},
    {platform::vk::kSpace, 0x39, false},
    {platform::vk::kF1, 0x3B, false},
    {platform::vk::kF1 + 1, 0x3C, false},
    {platform::vk::kF3, 0x3D, false},
    {platform::vk::kF1 + 3, 0x3E, false},
    {platform::vk::kF5, 0x3F, false},
    {platform::vk::kF6, 0x40, false},
    {platform::vk::kF7, 0x41, false},
    {platform::vk::kF8, 0x42, false},
    {platform::vk::kF9, 0x43, false},
    {platform::vk::kF10, 0x44, false},
    {platform::vk::kF12, 0x58, false},
    {platform::vk::kHome, 0x47, true},
    {platform::vk::kUp, 0x48, true},
    {platform::vk::kPageUp, 0x49, true},
    {platform::vk::kLeft, 0x4B, true},
    {platform::vk::kRight, 0x4D, true},
    {platform::vk::kEnd, 0x4F, true},
    {platform::vk::kDown, 0x50, true},
    {platform::vk::kPageDown, 0x51, true},
    {platform::vk::kDelete, 0x53, true},
    {'Q', 0x10, false},
    {'W', 0x11, false},
    {'E', 0x12, false},
    {'R', 0x13, false},
    {'T', 0x14, false},
    {'Y', 0x15, false},
    {'U', 0x16, false},
    {'I', 0x17, false},
    {'O', 0x18, false},
    {'P', 0x19, false},
    {'A', 0x1E, false},
    {'S', 0x1F, false},
    {'D', 0x20, false},
    {'F', 0x21, false},
    {'G', 0x22, false},
    {'H', 0x23, false},
    {'J', 0x24, false},
    {'K', 0x25, false},
    {'L', 0x26, false},
    {'Z', 0x2C, false},
    {'X', 0x2D, false},
    {'C', 0x2E, false},
    {'V', 0x2F, false},
    {'B', 0x30, false},
    {'N', 0x31, false},
    {'M', 0x32, false},
};

// Wraps a stroke in a key event of the given kind; the other event fields keep their defaults.
platform::WindowEvent KeyEventOf(platform::WindowEvent::Kind kind, platform::KeyStroke stroke) {
  platform::WindowEvent event;
  event.kind = kind;
  event.key = stroke;
  return event;
}

}  // namespace

platform::KeyStroke StrokeOf(uint32_t virtualKey, bool altDown, bool autoRepeat) {
  // A linear search in which the first row with a matching code wins.
  for (const KnownKey& key : kKnownKeys) {
    if (key.virtualKey == virtualKey)
      return platform::KeyStroke{virtualKey, key.scanCode, key.extended, altDown, autoRepeat};
  }
  // A key missing from the table throws, so a test that presses it fails at once instead of
  // sending a stroke with an invented scan code.
  throw std::invalid_argument("no PC key known for virtual key " + std::to_string(virtualKey));
}

GameHarness::GameHarness() {
  // The game reaches its window, joystick and message boxes through the registry, so pointing it
  // at these members sends the game's calls to the simulations, and programPath puts the program
  // in the scratch folder.
  platform::Services& services = platform::Registry();
  services.window = &window;
  services.joystick = &joystick;
  services.messageBoxes = &messageBoxes;
  services.programPath = (gameDir / "courtwise").string();
}

GameHarness::~GameHarness() = default;

void GameHarness::ResetGame() {
  ctx = std::make_unique<GameContext>();
  ctx->BasePath = gameDir.string() + "/";
  // Clearing the shown message boxes and shutDown_ lets a second run in the same test start as the
  // first one did.
  messageBoxes.shown.clear();
  shutDown_ = false;
}

void GameHarness::RemoveClip(const std::string& name) {
  // Removes the file that SoundFilePath maps the clip name to, so the game will find that clip
  // missing.
  std::filesystem::remove(SoundFilePath(*ctx, name));
}

void GameHarness::WriteProfile(const std::string& text) {
  // The temporary stream is flushed and closed at the end of the statement, before anything reads
  // the file.
  std::ofstream(gameDir / "config.dat", std::ios::binary) << text;
}

void GameHarness::WriteStartupClips() {
  for (std::string_view name : kMainMenuClipNames) WriteClip(std::string(name));
  for (std::string_view name : kDifficultyClipNames) WriteClip(std::string(name));
  for (const std::string& name : kScoreClipNames) WriteClip(name);
  for (std::string_view name : kLearnMenuClipNames) WriteClip(std::string(name));
  // Unlike the bank clips, which take WriteClip's defaults, the intro and exit clips get explicit
  // arguments.
  WriteClip("game\\game_intro.vgz", 22050, 1, 2000);
  WriteClip("game\\exit_game.vgz", 22050, 1, 1500);
}

void GameHarness::WriteWaveFile(const std::string& path, uint32_t milliseconds) {
  const auto bytes =
      platform::BuildRiffWave(PcmFormat(22050, 1), ToneSamples(22050, 1, milliseconds));
  // Parent folders are created first because ofstream does not create them.
  std::filesystem::create_directories((gameDir / path).parent_path());
  std::ofstream(gameDir / path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool GameHarness::Start() {
  if (!StartMainWindow(*ctx)) return false;
  // Handles what startup queued with no virtual time passing.
  HandleQueued();
  return true;
}

void GameHarness::StartGame() {
  WriteProfile();
  WriteStartupClips();
  // An ASSERT_ in a void helper returns only from the helper, so callers wrap it in
  // ASSERT_NO_FATAL_FAILURE to stop the test as well.
  ASSERT_TRUE(Start());
  ASSERT_TRUE(ctx->StartupOk);
  ASSERT_TRUE(messageBoxes.shown.empty());
}

void GameHarness::StartInMainMenu() {
  StartGame();
  Press(platform::vk::kControl);
  ASSERT_EQ(ctx->GameState, StateMainMenu);
}

void GameHarness::EnterJoystickTestFromMenu() {
  for (std::string_view name : kJoystickTestClipNames) WriteClip(std::string(name));
  ASSERT_NO_FATAL_FAILURE(StartInMainMenu());
  // Presses Down MainMenuJoystickTest times before Enter chooses the item reached.
  for (int item = 1; item <= MainMenuJoystickTest; ++item) Press(platform::vk::kDown);
  Press(platform::vk::kEnter);
  ASSERT_EQ(ctx->GameState, StateJoystickTest);
}

void GameHarness::EnterComputerMatchFromMenu() {
  for (size_t i = 0; i < kMatchClipCount; ++i) WriteClip(std::string(MatchClipName(i)));
  for (const char* name : {"game\\victory1.vgz", "game\\victory2.vgz", "game\\victory3.vgz",
                           "game\\say_game_over.vgz", "game\\save_game.vgz"})
    WriteClip(name);
  ASSERT_NO_FATAL_FAILURE(StartInMainMenu());
  // The help clip names are asked of the running context, so they are written only once the main
  // menu is reached.
  for (const std::string& name : HelpClipNames(*ctx, HelpComputerMatch)) WriteClip(name);
  Press(platform::vk::kDown);   // start a game
  Press(platform::vk::kEnter);  // the difficulty menu
  Press(platform::vk::kEnter);  // its first level
  ASSERT_EQ(ctx->GameState, StateMatchComputer);
}

void GameHarness::Press(uint32_t virtualKey, bool altDown, bool autoRepeat) {
  window.Queue(
      KeyEventOf(platform::WindowEvent::Kind::KeyDown, StrokeOf(virtualKey, altDown, autoRepeat)));
  HandleQueued();
}

void GameHarness::Release(uint32_t virtualKey) {
  window.Queue(KeyEventOf(platform::WindowEvent::Kind::KeyUp, StrokeOf(virtualKey)));
  HandleQueued();
}

void GameHarness::Type(const std::string& text) {
  platform::WindowEvent event;
  event.kind = platform::WindowEvent::Kind::Text;
  event.text = text;
  window.Queue(event);
  HandleQueued();
}

void GameHarness::HandleQueued() {
  while (window.HasQueuedEvents() && !ctx->CloseRequested) PumpOnce(*ctx, 0);
  FinishIfClosed();
}

void GameHarness::RunFor(uint64_t milliseconds) {
  // end is fixed up front and each pump may wait at most the time left: RunFor(100) at 1000 ms
  // lets the first pump wait up to 100 ms, and if it returns at 1040 the next waits up to 60.
  const uint64_t end = clock.NowMs() + milliseconds;
  while (!ctx->CloseRequested && clock.NowMs() < end) PumpOnce(*ctx, uint32_t(end - clock.NowMs()));
  FinishIfClosed();
}

void GameHarness::CloseWindow() {
  platform::WindowEvent event;
  event.kind = platform::WindowEvent::Kind::Close;
  window.Queue(event);
  HandleQueued();
}

void GameHarness::FinishIfClosed() {
  // shutDown_ keeps the window from being shut down twice when several helpers see the same close
  // request.
  if (!ctx->CloseRequested || shutDown_) return;
  ShutDownMainWindow(*ctx);
  shutDown_ = true;
}

}  // namespace testing_support
