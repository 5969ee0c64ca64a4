#pragma once

#include <cstdint>
#include <vector>

namespace platform {
struct JoystickState;
}

struct GameContext;

// What one poll of the joystick says. Stick events come on every poll for as
// long as the stick stays where it is; the receivers keep their own latches.
struct JoystickEvent {
  enum class Kind { Left, Right, CentreX, Up, Down, CentreY, ButtonDown, ButtonUp };
  Kind kind;
  uint32_t button = 0;  // ButtonDown, ButtonUp
  bool operator==(const JoystickEvent&) const = default;
};

// The stick counts as pushed beyond 600 either way and as centred within
// 599; exactly 600 says nothing. Only buttons 0 to 3 are reported.
std::vector<JoystickEvent> JoystickEventsOf(const platform::JoystickState& state);

// Opens the first joystick; JoystickPresent tells whether there is one.
bool SetUpJoystick(GameContext& ctx);
// Before each tick while JoystickPresent: reads the device and delivers its
// events. A device that stops answering is switched off for the run.
void PollJoystick(GameContext& ctx);
void ReleaseJoystick(GameContext& ctx);
// Latches buttons 0-3 in every state and routes the event to the screen that
// listens to the joystick.
void DeliverJoystickEvent(GameContext& ctx, JoystickEvent event);
