/*
 * Implements ScreensTest on the simulated platform. It writes a clip file for every name the
 * screens play and loads the startup banks. It feeds keys and 50 ms timer ticks to the state
 * machine as the main window would. Played is a view of the audio log from a mark that
 * ForgetPlayed sets, so a test checks only the clips started after its own setup.
 */
#include "tests/screens/screens_fixture.h"

#include <algorithm>

#include "game/screens/difficulty_menu.h"
#include "game/screens/help.h"
#include "game/screens/intro_exit.h"
#include "game/screens/learn_lessons.h"
#include "game/screens/learn_menu.h"
#include "game/screens/main_menu.h"
#include "game/screens/score_announcer.h"
#include "game/screens/speaker_joystick_test.h"
#include "game/shell/state_machine.h"
#include "platform/keyboard/virtual_keys.h"

namespace screens_test {

namespace {

// Clips whose length the tests depend on; every other clip is written kHintMs long. The static map
// is built on first use.
const std::map<std::string, uint32_t>& ClipLengths() {
  static const std::map<std::string, uint32_t> lengths{
      {"game\\exit_game.vgz", ScreensTest::kExitSentenceMs},
      {"game\\game_intro.vgz", ScreensTest::kIntroMs},
      {"menu\\bgrn.vgz", 3000},
  };
  return lengths;
}

template <typename Names>
void Append(std::vector<std::string>& all, const Names& names) {
  for (const auto& name : names) all.emplace_back(name);
}

}  // namespace

std::vector<std::string> ScreenClipNames() {
  std::vector<std::string> all;
  Append(all, kMainMenuClipNames);
  Append(all, kDifficultyClipNames);
  Append(all, kLearnMenuClipNames);
  Append(all, kLesson1ClipNames);
  Append(all, kLesson2ClipNames);
  Append(all, kScoreClipNames);
  Append(all, kJoystickTestClipNames);
  // Speaker placements are records, so each clip name is taken from its own field.
  for (const SpeakerPlacement& place : kSpeakerPlacements) all.emplace_back(place.clip);
  // HelpClipNames depends on the context's state, so one context in each match state yields both
  // help lists.
  GameContext inComputerMatch;
  inComputerMatch.GameState = StateMatchComputer;
  Append(all, HelpClipNames(inComputerMatch, HelpComputerMatch));
  GameContext inPartnerMatch;
  inPartnerMatch.GameState = StateMatchPartner;
  Append(all, HelpClipNames(inPartnerMatch, HelpPartnerMatch));
  Append(all,
         std::vector<std::string>{"game\\game_intro.vgz", "game\\exit_game.vgz",
                                  "game\\victory1.vgz", "game\\victory2.vgz", "game\\victory3.vgz",
                                  "game\\say_game_over.vgz", "game\\save_game.vgz"});
  // Sorted and made unique, so a name found in more than one list is written only once.
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  return all;
}

void ScreensTest::SetUp() {
  OpenSoundDevice();
  // Ticks are delivered from the start, until a screen clears TimerActive.
  ctx->TimerActive = 1;
}

void ScreensTest::WriteScreenClips(const std::vector<std::string>& missing) {
  for (const std::string& name : ScreenClipNames()) {
    if (std::find(missing.begin(), missing.end(), name) != missing.end()) continue;
    const auto length = ClipLengths().find(name);
    // Clips not listed in ClipLengths are written kHintMs long.
    WriteClip(name, 22050, 1, length == ClipLengths().end() ? kHintMs : length->second);
  }
}

void ScreensTest::LoadStartupBanks() {
  // A fatal failure returns from this helper at the first bank that fails to load. When the helper
  // is called from SetUp, the test body is then skipped.
  ASSERT_TRUE(LoadMainMenuBank(*ctx));
  ASSERT_TRUE(LoadDifficultyBank(*ctx));
  ASSERT_TRUE(LoadScoreClips(*ctx));
  ASSERT_TRUE(LoadLearnMenuBank(*ctx));
}

bool ScreensTest::Press(uint32_t key) {
  return DispatchKey(*ctx, key, false, false);
}

void ScreensTest::Tick() {
  // The clock advances even while the timer is off, so waits measured on it still pass.
  clock.Advance(50);
  if (ctx->TimerActive) DispatchTick(*ctx);
}

void ScreensTest::TickFor(uint64_t milliseconds) {
  // Rounds up to whole 50 ms ticks: 150 ms and 120 ms are both three ticks.
  for (uint64_t elapsed = 0; elapsed < milliseconds; elapsed += 50) Tick();
}

std::vector<std::string> ScreensTest::Played() const {
  const std::vector<std::string> all = audio.PlayedNames();
  // The min keeps the start inside the log if it is shorter than the mark, giving an empty list.
  return std::vector<std::string>(all.begin() + std::ptrdiff_t(std::min(playedBefore_, all.size())),
                                  all.end());
}

std::string ScreensTest::LastPlayed() const {
  const std::vector<std::string> played = Played();
  return played.empty() ? std::string() : played.back();
}

void ScreensTest::ForgetPlayed() {
  playedBefore_ = audio.PlayedNames().size();
}

std::vector<std::string> ScreensTest::Sounding() {
  std::vector<std::string> names;
  for (const auto& clip : audio.NowPlaying()) names.push_back(clip.name);
  // Sorted so comparisons do not depend on the order in which clips started.
  std::sort(names.begin(), names.end());
  return names;
}

bool ScreensTest::MusicLooping() {
  return SoundIsLooping(ctx->MainMenuBank[MainMenuMusic]);
}

void ScreensTest::ReachMainMenuItem(int item) {
  ctx->GameState = StateMainMenu;
  EnterMainMenu(*ctx);
  // Each Down moves one item from cursor 0. The assert catches a skip or a wrap on the way.
  for (int i = 0; i < item; ++i) Press(platform::vk::kDown);
  ASSERT_EQ(ctx->MainMenuCursor, item);
  // Forgotten last, so the item clips spoken on the way are not in Played.
  ForgetPlayed();
}

}  // namespace screens_test
