#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/sim_platform.h"

namespace screens_test {

// Every clip a screen outside the match plays, with a length where the walk
// depends on it (100 ms otherwise).
class ScreensTest : public testing_support::SimPlatformTest {
 public:
  static constexpr uint32_t kHintMs = 100;
  static constexpr uint32_t kExitSentenceMs = 1500;
  static constexpr uint32_t kIntroMs = 400;

 protected:
  void SetUp() override;

  // Writes every clip of the screens, skipping the ones named.
  void WriteScreenClips(const std::vector<std::string>& missing = {});
  // The banks startup loads.
  void LoadStartupBanks();

  // What the main window does: a key to the state machine.
  bool Press(uint32_t key);
  // One 50 ms timer expiry, delivered only while TimerActive is set.
  void Tick();
  void TickFor(uint64_t milliseconds);

  // The clips started since the last ForgetPlayed.
  std::vector<std::string> Played() const;
  std::string LastPlayed() const;
  void ForgetPlayed();
  // Names of the clips sounding now, the looping music included.
  std::vector<std::string> Sounding();
  bool MusicLooping();

  // Main menu reached the way a player reaches it: intro skipped, hint over.
  void ReachMainMenuItem(int item);

 private:
  size_t playedBefore_ = 0;
};

std::vector<std::string> ScreenClipNames();

}  // namespace screens_test
