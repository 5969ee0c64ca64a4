/*
 * Open follows attached; Read counts every call, failed ones too, then hands back the test's
 * state.
 */
#include "platform/joystick/sim_joystick.h"

namespace platform {

bool SimJoystick::Open() {
  open_ = attached;
  return open_;
}

bool SimJoystick::Read(JoystickState& out) {
  ++reads_;
  if (!open_ || failRead) return false;
  out = state;
  return true;
}

}  // namespace platform
