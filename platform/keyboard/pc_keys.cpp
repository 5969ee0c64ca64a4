/*
 * Translates an SDL key press into the Windows key the game expects by looking up its scancode in
 * fixed tables. The main table always applies; the keypad navigation table is searched only with
 * NumLock off. The first row whose SDL scancode matches supplies the scan code and the extended
 * flag, and its virtual key as well, unless the layout puts a different letter on a letter
 * position.
 */
#include "platform/keyboard/pc_keys.h"

#include <SDL_keyboard.h>

#include <span>

#include "platform/keyboard/virtual_keys.h"

namespace platform {

namespace {

// One key position: SDL's scancode, the Windows virtual key at that position, its set-1 scan code
// and whether it is an extended key.
struct PcKey {
  SDL_Scancode scancode;
  uint32_t virtualKey;
  uint8_t scanCode;
  bool extended;
};

// Every key the game or the chat uses, by position.
constexpr PcKey kPcKeys[] = {
    {SDL_SCANCODE_ESCAPE, vk::kEscape, 0x01, false},
    {SDL_SCANCODE_1, vk::kDigit0 + 1, 0x02, false},
    {SDL_SCANCODE_2, vk::kDigit0 + 2, 0x03, false},
    {SDL_SCANCODE_3, vk::kDigit0 + 3, 0x04, false},
    {SDL_SCANCODE_4, vk::kDigit0 + 4, 0x05, false},
    {SDL_SCANCODE_5, vk::kDigit0 + 5, 0x06, false},
    {SDL_SCANCODE_6, vk::kDigit0 + 6, 0x07, false},
    {SDL_SCANCODE_7, vk::kDigit0 + 7, 0x08, false},
    {SDL_SCANCODE_8, vk::kDigit0 + 8, 0x09, false},
    {SDL_SCANCODE_9, vk::kDigit0 + 9, 0x0A, false},
    {SDL_SCANCODE_0, vk::kDigit0, 0x0B, false},
    {SDL_SCANCODE_BACKSPACE, vk::kBackspace, 0x0E, false},
    {SDL_SCANCODE_TAB, vk::kTab, 0x0F, false},
    {SDL_SCANCODE_Q, 'Q', 0x10, false},
    {SDL_SCANCODE_W, 'W', 0x11, false},
    {SDL_SCANCODE_E, 'E', 0x12, false},
    {SDL_SCANCODE_R, 'R', 0x13, false},
    {SDL_SCANCODE_T, 'T', 0x14, false},
    {SDL_SCANCODE_Y, 'Y', 0x15, false},
    {SDL_SCANCODE_U, 'U', 0x16, false},
    {SDL_SCANCODE_I, 'I', 0x17, false},
    {SDL_SCANCODE_O, 'O', 0x18, false},
    {SDL_SCANCODE_P, 'P', 0x19, false},
    {SDL_SCANCODE_RETURN, vk::kEnter, 0x1C, false},
    {SDL_SCANCODE_LCTRL, vk::kControl, 0x1D, false},
    {SDL_SCANCODE_A, 'A', 0x1E, false},
    {SDL_SCANCODE_S, 'S', 0x1F, false},
    {SDL_SCANCODE_D, 'D', 0x20, false},
    {SDL_SCANCODE_F, 'F', 0x21, false},
    {SDL_SCANCODE_G, 'G', 0x22, false},
    {SDL_SCANCODE_H, 'H', 0x23, false},
    {SDL_SCANCODE_J, 'J', 0x24, false},
    {SDL_SCANCODE_K, 'K', 0x25, false},
    {SDL_SCANCODE_L, 'L', 0x26, false},
    {SDL_SCANCODE_LSHIFT, vk::kShift, 0x2A, false},
    {SDL_SCANCODE_Z, 'Z', 0x2C, false},
    {SDL_SCANCODE_X, 'X', 0x2D, false},
    {SDL_SCANCODE_C, 'C', 0x2E, false},
    {SDL_SCANCODE_V, 'V', 0x2F, false},
    {SDL_SCANCODE_B, 'B', 0x30, false},
    {SDL_SCANCODE_N, 'N', 0x31, false},
    {SDL_SCANCODE_M, 'M', 0x32, false},
    {SDL_SCANCODE_RSHIFT, vk::kShift, 0x36, false},
    {SDL_SCANCODE_LALT, vk::kAlt, 0x38, false},
    {SDL_SCANCODE_SPACE, vk::kSpace, 0x39, false},
    {SDL_SCANCODE_F1, vk::kF1, 0x3B, false},
    {SDL_SCANCODE_F2, vk::kF1 + 1, 0x3C, false},
    {SDL_SCANCODE_F3, vk::kF1 + 2, 0x3D, false},
    {SDL_SCANCODE_F4, vk::kF1 + 3, 0x3E, false},
    {SDL_SCANCODE_F5, vk::kF1 + 4, 0x3F, false},
    {SDL_SCANCODE_F6, vk::kF1 + 5, 0x40, false},
    {SDL_SCANCODE_F7, vk::kF1 + 6, 0x41, false},
    {SDL_SCANCODE_F8, vk::kF1 + 7, 0x42, false},
    {SDL_SCANCODE_F9, vk::kF1 + 8, 0x43, false},
    {SDL_SCANCODE_F10, vk::kF1 + 9, 0x44, false},
    {SDL_SCANCODE_F11, vk::kF1 + 10, 0x57, false},
    {SDL_SCANCODE_F12, vk::kF1 + 11, 0x58, false},
    {SDL_SCANCODE_KP_ENTER, vk::kEnter, 0x1C, true},
    {SDL_SCANCODE_RCTRL, vk::kControl, 0x1D, true},
    {SDL_SCANCODE_RALT, vk::kAlt, 0x38, true},
    {SDL_SCANCODE_HOME, vk::kHome, 0x47, true},
    {SDL_SCANCODE_UP, vk::kUp, 0x48, true},
    {SDL_SCANCODE_PAGEUP, vk::kPageUp, 0x49, true},
    {SDL_SCANCODE_LEFT, vk::kLeft, 0x4B, true},
    {SDL_SCANCODE_RIGHT, vk::kRight, 0x4D, true},
    {SDL_SCANCODE_END, vk::kEnd, 0x4F, true},
    {SDL_SCANCODE_DOWN, vk::kDown, 0x50, true},
    {SDL_SCANCODE_PAGEDOWN, vk::kPageDown, 0x51, true},
    {SDL_SCANCODE_INSERT, vk::kInsert, 0x52, true},
    {SDL_SCANCODE_DELETE, vk::kDelete, 0x53, true},
};

// The keypad's keys with NumLock off: the navigation keys of the same name,
// but at the keypad's own positions, so not extended. (The keypad's Enter is
// in the table above: it is the same with NumLock on or off.)
constexpr PcKey kKeypadNavigationKeys[] = {
    {SDL_SCANCODE_KP_7, vk::kHome, 0x47, false},
    {SDL_SCANCODE_KP_8, vk::kUp, 0x48, false},
    {SDL_SCANCODE_KP_9, vk::kPageUp, 0x49, false},
    {SDL_SCANCODE_KP_4, vk::kLeft, 0x4B, false},
    {SDL_SCANCODE_KP_6, vk::kRight, 0x4D, false},
    {SDL_SCANCODE_KP_1, vk::kEnd, 0x4F, false},
    {SDL_SCANCODE_KP_2, vk::kDown, 0x50, false},
    {SDL_SCANCODE_KP_3, vk::kPageDown, 0x51, false},
    {SDL_SCANCODE_KP_0, vk::kInsert, 0x52, false},
    {SDL_SCANCODE_KP_PERIOD, vk::kDelete, 0x53, false},
};

// Windows names a letter key by the letter the layout puts on it.
uint32_t LayoutVirtualKey(const PcKey& key, int sdlKeycode) {
  // Only rows whose position code is a letter are renamed; digits, Space and every other key keep
  // their position code whatever the layout types.
  const bool letterPosition = key.virtualKey >= 'A' && key.virtualKey <= 'Z';
  // Example: on a layout whose Q position types a, the row for Q gets keycode SDLK_a and gives
  // 'A'. A keycode outside a..z keeps the position's own letter.
  if (letterPosition && sdlKeycode >= SDLK_a && sdlKeycode <= SDLK_z)
    return uint32_t('A' + (sdlKeycode - SDLK_a));
  return key.virtualKey;
}

}  // namespace

std::optional<KeyStroke> PcKeyOf(int sdlScancode, int sdlKeycode, bool numLockOn) {
  // With NumLock on, the second span is empty, so the keypad's digits and point match no row and
  // give nullopt without a special case.
  const std::span<const PcKey> tables[] = {
      kPcKeys, numLockOn ? std::span<const PcKey>() : std::span(kKeypadNavigationKeys)};
  // No scancode appears in both tables, so the order of the search decides nothing; the first
  // matching row is returned.
  for (const std::span<const PcKey> table : tables) {
    for (const PcKey& key : table) {
      if (key.scancode != sdlScancode) continue;
      KeyStroke stroke;
      stroke.virtualKey = LayoutVirtualKey(key, sdlKeycode);
      // Both come from the row, so the two Ctrl keys, the two Alt keys and the two Enter keys
      // share a scan code and differ only in the extended flag.
      stroke.scanCode = key.scanCode;
      stroke.extended = key.extended;
      return stroke;
    }
  }
  // Keys in neither table, such as F13 or the keypad's operators, give nullopt.
  return std::nullopt;
}

}  // namespace platform
