#pragma once

#include <array>
#include <cstdint>
#include <string_view>

struct GameContext;

// Two checks before playing: four clips placed around the listener, and a
// voice for every stick direction and button.

struct SpeakerPlacement {
  std::string_view clip;
  float x, y, z;
};

// Front left, front right, rear left, rear right; the listener faces +z.
inline constexpr std::array<SpeakerPlacement, 4> kSpeakerPlacements{{
    {"TestSpk\\f_left.vgz", -1, 0, 5},
    {"TestSpk\\f_right.vgz", 1, 0, 5},
    {"TestSpk\\f_left1.vgz", -8, 0, -5},
    {"TestSpk\\f_right1.vgz", 8, 0, -5},
}};

inline constexpr std::array<std::string_view, 9> kJoystickTestClipNames{
    "level6\\return_to_menu.vgz",
    "level6\\left.vgz",
    "level6\\up.vgz",
    "level6\\right.vgz",
    "level6\\down.vgz",
    "level6\\b0.vgz",
    "level6\\b1.vgz",
    "level6\\b2.vgz",
    "level6\\b3.vgz",
};

// The events of the joystick poll in the joystick test.
enum JoystickTestEventKind : int {
  JoystickCentredVertically = -1,
  JoystickCentredHorizontally = 0,
  JoystickLeft = 1,
  JoystickUp = 2,
  JoystickRight = 3,
  JoystickDown = 4,
  JoystickButton0 = 5,
  JoystickButton3 = 8,
};

// Plays the four clips one after the other and returns to the main menu; the
// game waits meanwhile. False, with nothing heard, when a clip did not load.
bool RunSpeakerTest(GameContext& ctx);

// Loads the test's bank and says how to leave; false when a clip is missing.
bool EnterJoystickTest(GameContext& ctx);
void JoystickTestKey(GameContext& ctx, uint32_t key);
void JoystickTestEvent(GameContext& ctx, int event);
