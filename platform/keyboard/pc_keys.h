#pragma once

#include <cstdint>
#include <optional>

#include "platform/window/window.h"

namespace platform {

// What a key press from SDL would have been on a PC under Windows: the
// virtual-key code (letters follow the keyboard layout, as there; every
// other key goes by its position), the set-1 scan code of the position and
// its extended flag. nullopt for keys the game has no use for.
// sdlScancode and sdlKeycode are SDL_Scancode and SDL_Keycode values. With
// NumLock off the keypad's digits and point are its arrows, Home, End, Page
// Up, Page Down, Insert and Delete; with it on they type (as text) and give
// no key.
std::optional<KeyStroke> PcKeyOf(int sdlScancode, int sdlKeycode, bool numLockOn);

}  // namespace platform
