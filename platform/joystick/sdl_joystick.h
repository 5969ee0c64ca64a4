#pragma once

#include <cstdint>

#include "platform/joystick/joystick.h"

struct _SDL_Joystick;

namespace platform {

// SDL's axis range -32768..32767 in the game's -1000..1000.
int32_t ScaleSdlAxis(int16_t value);

// The first joystick SDL finds. It is read when the game asks, never through
// SDL's event queue, so that an attached joystick does not turn the idle
// wait of the main loop into polling.
class SdlJoystick final : public Joystick {
 public:
  ~SdlJoystick() override { Close(); }
  bool Open() override;
  void Close() override;
  bool Read(JoystickState& state) override;

 private:
  _SDL_Joystick* device_ = nullptr;
};

}  // namespace platform
