/*
 * Derives a KeyEvent from a platform keystroke by rebuilding the Windows high word and reading the
 * repeat and left-side flags off it.
 */
#include "game/shell/key_event.h"

#include "platform/keyboard/virtual_keys.h"
#include "platform/window/window.h"

namespace {

constexpr uint32_t kExtendedBit = 1u << 8;
constexpr uint32_t kContextBit = 1u << 13;
constexpr uint32_t kPreviousStateBit = 1u << 14;
// First presses of left and right Alt.
constexpr uint32_t kLeftAltPress = 0x2038;
constexpr uint32_t kRightAltPress = 0x2138;

bool RepeatFlag(uint32_t high) {
  // Above 1000 means bit 13 or 14 is set, since the scan code and extended bit stay below 512.
  // 0x2038 is the context bit plus scan code 0x38, and 0x2138 adds the extended bit.
  return high > 1000 && high != kLeftAltPress && high != kRightAltPress;
}

bool LeftSideFlag(uint32_t high) {
  return high < 50 || high == kLeftAltPress;
}

}  // namespace

uint32_t KeyMessageHighWord(const platform::KeyStroke& stroke) {
  return uint32_t(stroke.scanCode) | (stroke.extended ? kExtendedBit : 0) |
         (stroke.altDown ? kContextBit : 0) | (stroke.autoRepeat ? kPreviousStateBit : 0);
}

bool IsSystemKey(const platform::KeyStroke& stroke) {
  return stroke.altDown || stroke.virtualKey == platform::vk::kF10;
}

KeyEvent BuildKeyEvent(const platform::KeyStroke& stroke) {
  const uint32_t high = KeyMessageHighWord(stroke);
  const uint32_t key = IsSystemKey(stroke) ? platform::vk::kControl : stroke.virtualKey;
  return KeyEvent{key, RepeatFlag(high), LeftSideFlag(high)};
}
