#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The first game controller attached when the game starts.

namespace platform {

constexpr int32_t kAxisMin = -1000;
constexpr int32_t kAxisMax = 1000;
constexpr size_t kJoystickButtons = 128;

struct JoystickState {
  int32_t x = 0;  // kAxisMin (left) .. kAxisMax (right)
  int32_t y = 0;  // kAxisMin (up) .. kAxisMax (down)
  std::array<bool, kJoystickButtons> buttons{};
};

class Joystick {
 public:
  virtual ~Joystick() = default;
  // Opens the first attached joystick; false when there is none.
  virtual bool Open() = 0;
  virtual void Close() = 0;
  // The current state; false when the device no longer answers (pulled out).
  virtual bool Read(JoystickState& state) = 0;
};

}  // namespace platform
