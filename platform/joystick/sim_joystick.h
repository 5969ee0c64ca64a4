#pragma once

#include "platform/joystick/joystick.h"

namespace platform {

// The joystick of the tests: the test sets the stick, the buttons, whether
// one is attached and when it stops answering.
class SimJoystick final : public Joystick {
 public:
  bool Open() override;
  void Close() override { open_ = false; }
  bool Read(JoystickState& state) override;

  bool attached = true;
  bool failRead = false;
  JoystickState state;

  bool IsOpen() const { return open_; }
  int Reads() const { return reads_; }

 private:
  bool open_ = false;
  int reads_ = 0;
};

}  // namespace platform
