/*
 * Polls the first SDL joystick: Open keeps the joystick subsystem up only while a device is held,
 * and Read refreshes SDL's state itself, then scales axes 0 and 1 and copies the buttons.
 */
#include "platform/joystick/sdl_joystick.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace platform {

int32_t ScaleSdlAxis(int16_t value) {
  // Example: 16384 * 1000 / 32767 rounds to 500, and -32768 rounds to -1000.
  const auto scaled = int32_t(std::lround(double(value) * kAxisMax / SDL_JOYSTICK_AXIS_MAX));
  return std::clamp(scaled, kAxisMin, kAxisMax);
}

bool SdlJoystick::Open() {
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return false;
  SDL_JoystickEventState(SDL_IGNORE);
  for (int i = 0; i < SDL_NumJoysticks() && !device_; ++i) device_ = SDL_JoystickOpen(i);
  // Close returns early without a device, so the subsystem must be quit here.
  if (!device_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  return device_ != nullptr;
}

void SdlJoystick::Close() {
  if (!device_) return;
  SDL_JoystickClose(device_);
  device_ = nullptr;
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

bool SdlJoystick::Read(JoystickState& state) {
  if (!device_) return false;
  SDL_JoystickUpdate();
  if (!SDL_JoystickGetAttached(device_)) return false;
  // A blank state leaves the buttons past the device's count released.
  state = JoystickState{};
  state.x = ScaleSdlAxis(SDL_JoystickGetAxis(device_, 0));
  state.y = ScaleSdlAxis(SDL_JoystickGetAxis(device_, 1));
  const int buttons = std::min(SDL_JoystickNumButtons(device_), int(kJoystickButtons));
  for (int i = 0; i < buttons; ++i)
    state.buttons[size_t(i)] = SDL_JoystickGetButton(device_, i) != 0;
  return true;
}

}  // namespace platform
