/*
 * Tests PcKeyOf, which maps an SDL scancode, keycode and NumLock flag to an optional stroke
 * holding a virtual key, a PC scan code and an extended flag. Keys the game does not use, and
 * keypad digits with NumLock on, give nullopt. Letters follow the keyboard layout's keycode, while
 * digits and scan codes follow the key's position. It also tests ScaleSdlAxis, which maps raw SDL
 * axis values onto the ±1000 range the joystick events are judged in.
 */
#include "platform/keyboard/pc_keys.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

#include "platform/joystick/sdl_joystick.h"
#include "platform/keyboard/virtual_keys.h"

namespace {

namespace vk = platform::vk;

// One expected mapping: the SDL input pair and the virtual key, scan code and extended flag it
// must produce.
struct PcKeyCase {
  SDL_Scancode scancode;
  SDL_Keycode keycode;
  uint32_t virtualKey;
  uint8_t scanCode;
  bool extended;
};

// Right Control, right Alt, keypad Enter and the navigation block are extended. The two Shifts are
// told apart by scan code instead, and F11 is given as kF1 + 10.
const PcKeyCase kPcKeyCases[] = {
    {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, vk::kEscape, 0x01, false},
    {SDL_SCANCODE_RETURN, SDLK_RETURN, vk::kEnter, 0x1C, false},
    {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, vk::kEnter, 0x1C, true},
    {SDL_SCANCODE_SPACE, SDLK_SPACE, vk::kSpace, 0x39, false},
    {SDL_SCANCODE_TAB, SDLK_TAB, vk::kTab, 0x0F, false},
    {SDL_SCANCODE_LCTRL, SDLK_LCTRL, vk::kControl, 0x1D, false},
    {SDL_SCANCODE_RCTRL, SDLK_RCTRL, vk::kControl, 0x1D, true},
    {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, vk::kShift, 0x2A, false},
    {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, vk::kShift, 0x36, false},
    {SDL_SCANCODE_LALT, SDLK_LALT, vk::kAlt, 0x38, false},
    {SDL_SCANCODE_RALT, SDLK_RALT, vk::kAlt, 0x38, true},
    {SDL_SCANCODE_LEFT, SDLK_LEFT, vk::kLeft, 0x4B, true},
    {SDL_SCANCODE_UP, SDLK_UP, vk::kUp, 0x48, true},
    {SDL_SCANCODE_RIGHT, SDLK_RIGHT, vk::kRight, 0x4D, true},
    {SDL_SCANCODE_DOWN, SDLK_DOWN, vk::kDown, 0x50, true},
    {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, vk::kPageUp, 0x49, true},
    {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, vk::kPageDown, 0x51, true},
    {SDL_SCANCODE_HOME, SDLK_HOME, vk::kHome, 0x47, true},
    {SDL_SCANCODE_END, SDLK_END, vk::kEnd, 0x4F, true},
    {SDL_SCANCODE_DELETE, SDLK_DELETE, vk::kDelete, 0x53, true},
    {SDL_SCANCODE_F1, SDLK_F1, vk::kF1, 0x3B, false},
    {SDL_SCANCODE_F10, SDLK_F10, vk::kF10, 0x44, false},
    {SDL_SCANCODE_F11, SDLK_F11, vk::kF1 + 10, 0x57, false},
    {SDL_SCANCODE_F12, SDLK_F12, vk::kF12, 0x58, false},
    {SDL_SCANCODE_1, SDLK_1, '1', 0x02, false},
    {SDL_SCANCODE_0, SDLK_0, '0', 0x0B, false},
    {SDL_SCANCODE_A, SDLK_a, 'A', 0x1E, false},
    {SDL_SCANCODE_N, SDLK_n, 'N', 0x31, false},
    {SDL_SCANCODE_M, SDLK_m, 'M', 0x32, false},
    // A French layout: letters follow the layout, digits and scan codes the position.
    {SDL_SCANCODE_Q, SDLK_a, 'A', 0x10, false},
    {SDL_SCANCODE_1, SDLK_AMPERSAND, '1', 0x02, false},
};

// NumLock is off for every row, and the trace names a failing row's SDL scancode.
TEST(PcKeysTest, GivesVirtualKeyScanCodeAndExtendedFlagOfEachKey) {
  for (const PcKeyCase& c : kPcKeyCases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
    const auto stroke = platform::PcKeyOf(c.scancode, c.keycode, false);
    ASSERT_TRUE(stroke.has_value());
    EXPECT_EQ(stroke->virtualKey, c.virtualKey);
    EXPECT_EQ(stroke->scanCode, c.scanCode);
    EXPECT_EQ(stroke->extended, c.extended);
    EXPECT_FALSE(stroke->altDown);
    EXPECT_FALSE(stroke->autoRepeat);
  }
}

// With NumLock off the keypad gives what a PC keyboard gives: the navigation
// keys' codes at the keypad's own, not extended, positions.
const PcKeyCase kKeypadCases[] = {
    {SDL_SCANCODE_KP_8, SDLK_KP_8, vk::kUp, 0x48, false},
    {SDL_SCANCODE_KP_2, SDLK_KP_2, vk::kDown, 0x50, false},
    {SDL_SCANCODE_KP_4, SDLK_KP_4, vk::kLeft, 0x4B, false},
    {SDL_SCANCODE_KP_6, SDLK_KP_6, vk::kRight, 0x4D, false},
    {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, vk::kDelete, 0x53, false},
    {SDL_SCANCODE_KP_1, SDLK_KP_1, vk::kEnd, 0x4F, false},
    {SDL_SCANCODE_KP_3, SDLK_KP_3, vk::kPageDown, 0x51, false},
    {SDL_SCANCODE_KP_7, SDLK_KP_7, vk::kHome, 0x47, false},
    {SDL_SCANCODE_KP_9, SDLK_KP_9, vk::kPageUp, 0x49, false},
    {SDL_SCANCODE_KP_0, SDLK_KP_0, vk::kInsert, 0x52, false},
    {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, vk::kEnter, 0x1C, true},
};

// These rows give the same virtual keys and scan codes as the dedicated navigation keys, but
// without the extended flag. That leaves Enter as the only extended keypad key.
TEST(PcKeysTest, KeypadWithNumLockOffGivesTheNavigationKeys) {
  for (const PcKeyCase& c : kKeypadCases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
    const auto stroke = platform::PcKeyOf(c.scancode, c.keycode, false);
    ASSERT_TRUE(stroke.has_value());
    EXPECT_EQ(stroke->virtualKey, c.virtualKey);
    EXPECT_EQ(stroke->scanCode, c.scanCode);
    EXPECT_EQ(stroke->extended, c.extended);
  }
}

TEST(PcKeysTest, KeypadWithNumLockOnTypesDigitsAndIsNoKey) {
  // Its digits arrive as typed text; the keypad's Enter stays Enter.
  EXPECT_FALSE(platform::PcKeyOf(SDL_SCANCODE_KP_8, SDLK_KP_8, true).has_value());
  EXPECT_FALSE(platform::PcKeyOf(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, true).has_value());
  EXPECT_EQ(platform::PcKeyOf(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, true)->virtualKey, vk::kEnter);
  // Delete outside the keypad is unaffected by NumLock.
  EXPECT_EQ(platform::PcKeyOf(SDL_SCANCODE_DELETE, SDLK_DELETE, true)->virtualKey, vk::kDelete);
}

TEST(PcKeysTest, KeysTheGameDoesNotUseGiveNothing) {
  EXPECT_FALSE(platform::PcKeyOf(SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, false).has_value());
  EXPECT_FALSE(platform::PcKeyOf(SDL_SCANCODE_VOLUMEUP, SDLK_VOLUMEUP, false).has_value());
  // Keypad 5 has no row in the NumLock-off table and maps to nothing.
  EXPECT_FALSE(platform::PcKeyOf(SDL_SCANCODE_KP_5, SDLK_KP_5, false).has_value());
}

// Scaling rounds rather than truncates. 16384 gives 500, and 19660 gives 600, the value at which
// JoystickEventsOf reports neither pushed nor centred. 19700 gives 601, which pushes. Both raw
// extremes, including -32768, land exactly on ±1000.
TEST(SdlJoystickTest, AxesAreScaledToPlusMinusOneThousand) {
  EXPECT_EQ(platform::ScaleSdlAxis(0), 0);
  EXPECT_EQ(platform::ScaleSdlAxis(32767), 1000);
  EXPECT_EQ(platform::ScaleSdlAxis(-32768), -1000);
  EXPECT_EQ(platform::ScaleSdlAxis(-32767), -1000);
  EXPECT_EQ(platform::ScaleSdlAxis(16384), 500);
  EXPECT_EQ(platform::ScaleSdlAxis(19660), 600);
  EXPECT_EQ(platform::ScaleSdlAxis(19700), 601);
}

}  // namespace
