#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/match/match_areas.h"
#include "tests/support/sim_platform.h"

namespace match_test {

// Windows virtual-key codes the tests press.
enum Key : uint32_t {
  kTab = 9,
  kEnter = 13,
  kShift = 16,
  kControl = 17,
  kEscape = 27,
  kSpace = 32,
  kPageUp = 33,
  kHome = 36,
  kLeft = 37,
  kUp = 38,
  kRight = 39,
  kDown = 40,
  kD = 68,
  kE = 69,
  kI = 73,
  kP = 80,
  kU = 85,
  kF1 = 112,
  kF2 = 113,
};

// Length of every clip of the match that speaks.
constexpr uint32_t kAnnouncementMs = 200;

// The match on the simulated platform with every clip it needs written into
// the game folder: the 100 clips of the match, the endings and the help.
class MatchTest : public testing_support::SimPlatformTest {
 protected:
  void SetUp() override;

  // Writes the clips of the match, skipping the file named.
  void WriteMatchClips(const std::string& missing = "");
  // Difficulty, then the match as the difficulty menu starts it.
  void StartMatch(uint32_t difficulty);
  // Lets the opening announcement (set 1, game 1, serve) run out.
  void SettleAnnouncements();

  // The main window's part: keys and 50 ms ticks through the state machine.
  void Press(uint32_t key, bool repeat = false, bool leftSide = false);
  void Release(uint32_t key);
  void Tick(int count = 1);
  // Ticks until the rally has taken `count` steps (announcements settled).
  void RallySteps(int count);

  // Puts a ball in flight in slot j as the opponent would, heard at `pan`.
  void PutBall(size_t j, int32_t pan, int32_t volume = -2000);

  // The clips of that name sounding now (the eleven balls share one name).
  std::vector<platform::SimAudioDevice::ClipState> SoundingClips(const std::string& name);
  std::vector<std::string> PlayedSince(size_t callIndex) const;
  size_t CallMark() const { return audio.Calls().size(); }
  bool Heard(size_t callIndex, const std::string& name) const;
};

std::vector<std::string> EndingClipNames();

}  // namespace match_test
