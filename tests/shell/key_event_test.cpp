/*
 * Tests how a platform KeyStroke becomes the game's KeyEvent, how a stroke is packed into the high
 * word of a keyboard message, and which strokes count as system keys. Alt and F10 are folded into
 * Control, and the case table fixes exactly when an event is marked as a repeat or as left side.
 */
#include "game/shell/key_event.h"

#include <gtest/gtest.h>

#include "platform/keyboard/virtual_keys.h"
#include "platform/window/window.h"

namespace {

namespace vk = platform::vk;

struct KeyCase {
  const char* what;
  platform::KeyStroke stroke;  // virtual key, scan code, extended, Alt down, auto-repeat
  KeyEvent expected;           // key, repeat, left side
};

// Apart from the Alt rows, the expectations fit one rule. leftSide is true only for a stroke that
// is not extended, not auto-repeated and has a scan code below 0x32 (50). So N at 0x31 is left and
// M at 0x32 is not, while Space, the F keys and the extended keypad Enter are not left. Alt alone
// becomes Control of the same side. Alt held, or Alt with another key, becomes a repeated Control
// with leftSide false.
const KeyCase kKeyCases[] = {
    {"left Control", {vk::kControl, 0x1D, false, false, false}, {vk::kControl, false, true}},
    {"right Control", {vk::kControl, 0x1D, true, false, false}, {vk::kControl, false, false}},
    {"left Shift", {vk::kShift, 0x2A, false, false, false}, {vk::kShift, false, true}},
    {"right Shift", {vk::kShift, 0x36, false, false, false}, {vk::kShift, false, false}},
    {"left Alt alone", {vk::kAlt, 0x38, false, true, false}, {vk::kControl, false, true}},
    {"right Alt alone", {vk::kAlt, 0x38, true, true, false}, {vk::kControl, false, false}},
    {"left Alt held", {vk::kAlt, 0x38, false, true, true}, {vk::kControl, true, false}},
    {"Alt and a letter", {'A', 0x1E, false, true, false}, {vk::kControl, true, false}},
    {"Alt and F4", {vk::kF1 + 3, 0x3E, false, true, false}, {vk::kControl, true, false}},
    {"F10 alone", {vk::kF10, 0x44, false, false, false}, {vk::kControl, false, false}},
    {"letter A", {'A', 0x1E, false, false, false}, {'A', false, true}},
    {"letter A held", {'A', 0x1E, false, false, true}, {'A', true, false}},
    {"letter N, last below 50", {'N', 0x31, false, false, false}, {'N', false, true}},
    {"letter M, scan code 50", {'M', 0x32, false, false, false}, {'M', false, false}},
    {"Escape", {vk::kEscape, 0x01, false, false, false}, {vk::kEscape, false, true}},
    {"Escape held", {vk::kEscape, 0x01, false, false, true}, {vk::kEscape, true, false}},
    {"Enter", {vk::kEnter, 0x1C, false, false, false}, {vk::kEnter, false, true}},
    {"keypad Enter", {vk::kEnter, 0x1C, true, false, false}, {vk::kEnter, false, false}},
    {"Space", {vk::kSpace, 0x39, false, false, false}, {vk::kSpace, false, false}},
    {"Left arrow", {vk::kLeft, 0x4B, true, false, false}, {vk::kLeft, false, false}},
    {"Left arrow held", {vk::kLeft, 0x4B, true, false, true}, {vk::kLeft, true, false}},
    {"F1", {vk::kF1, 0x3B, false, false, false}, {vk::kF1, false, false}},
    {"F12", {vk::kF12, 0x58, false, false, false}, {vk::kF12, false, false}},
};

// Each field is compared on its own, so a failure under a case's trace shows which flag differs.
TEST(KeyEventTest, BuildsKeyAndFlagsAsAPcKeyboardWould) {
  for (const KeyCase& c : kKeyCases) {
    SCOPED_TRACE(c.what);
    const KeyEvent event = BuildKeyEvent(c.stroke);
    EXPECT_EQ(event.key, c.expected.key);
    EXPECT_EQ(event.repeat, c.expected.repeat);
    EXPECT_EQ(event.leftSide, c.expected.leftSide);
  }
}

TEST(KeyEventTest, HighWordCarriesScanCodeExtendedAltAndRepetition) {
  // 0x2038 is 0x2000 for Alt down plus scan code 0x38. The next case adds 0x100 for extended.
  // 0x401E carries 0x4000 for auto-repeat with scan 0x1E, and 0x11D is extended Control without
  // Alt.
  EXPECT_EQ(KeyMessageHighWord({vk::kAlt, 0x38, false, true, false}), 0x2038u);
  EXPECT_EQ(KeyMessageHighWord({vk::kAlt, 0x38, true, true, false}), 0x2138u);
  EXPECT_EQ(KeyMessageHighWord({'A', 0x1E, false, false, true}), 0x401Eu);
  EXPECT_EQ(KeyMessageHighWord({vk::kControl, 0x1D, true, false, false}), 0x11Du);
}

TEST(KeyEventTest, AltPressesAndF10AreSystemKeys) {
  EXPECT_TRUE(IsSystemKey({vk::kAlt, 0x38, false, true, false}));
  EXPECT_TRUE(IsSystemKey({'X', 0x2D, false, true, false}));
  EXPECT_TRUE(IsSystemKey({vk::kF10, 0x44, false, false, false}));
  // kF1 + 8 is F9. Like plain Control it is not a system key, whereas any stroke with Alt down,
  // and F10 alone, is one.
  EXPECT_FALSE(IsSystemKey({vk::kF1 + 8, 0x43, false, false, false}));
  EXPECT_FALSE(IsSystemKey({vk::kControl, 0x1D, false, false, false}));
}

}  // namespace
