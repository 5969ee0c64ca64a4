#pragma once

#include <cstdint>
#include <string>

#include "platform/joystick/sim_joystick.h"
#include "platform/message_box/sim_message_boxes.h"
#include "platform/window/sim_window.h"
#include "tests/support/sim_platform.h"

namespace testing_support {

// A whole game on the simulated platform: the window, joystick and message
// boxes join the clock and sound device of SimPlatformTest, the program
// "lives" in the scratch game folder, and the test drives the main loop in
// virtual time: start, press keys, let time run, close.
class GameHarness : public SimPlatformTest {
 protected:
  GameHarness();
  ~GameHarness() override;

  // The player's profile, "config.dat", as the configuration tool writes it.
  void WriteProfile(const std::string& text = "Ann\nLee\nann@example.org\nann7");
  // Every clip the banks loaded at startup hold, and the intro.
  void WriteStartupClips();
  // A plain RIFF WAVE file in the game folder (a path with '/').
  void WriteWaveFile(const std::string& path, uint32_t milliseconds);

  // Startup as the program runs it, then the first paint. False when no
  // window could be opened. A startup that closed the window has shut down.
  bool Start();
  // A profile, the startup clips and Start(); asserts that it went well.
  void StartGame();
  // Startup, then Control to cut the intro short: the main menu is entered.
  void StartInMainMenu();
  // From the main menu with the keys: the joystick test (its clips are
  // written first), or a match against the computer at the first level (its
  // clips, the endings and the help are written first).
  void EnterJoystickTestFromMenu();
  void EnterComputerMatchFromMenu();

  // Queues a key press (or release) and handles every queued event.
  void Press(uint32_t virtualKey, bool altDown = false, bool autoRepeat = false);
  void Release(uint32_t virtualKey);
  void Type(const std::string& text);
  // Handles what is queued without letting time run.
  void HandleQueued();
  // Lets virtual time run: events, ticks, and the shutdown if the window closed.
  void RunFor(uint64_t milliseconds);
  // The player closes the window; the game shuts down.
  void CloseWindow();

  bool ShutDown() const { return shutDown_; }
  // A fresh game context for another run in the same test.
  void ResetGame();
  void RemoveClip(const std::string& name);

  platform::SimWindow window{clock};
  platform::SimJoystick joystick;
  platform::SimMessageBoxes messageBoxes;

 private:
  void FinishIfClosed();
  bool shutDown_ = false;
};

// The PC key for a virtual-key code, as the keyboard would send it: its
// set-1 scan code and extended flag. For the keys the tests press.
platform::KeyStroke StrokeOf(uint32_t virtualKey, bool altDown = false, bool autoRepeat = false);

}  // namespace testing_support
