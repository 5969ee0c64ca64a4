#pragma once

#include <cstdint>

namespace platform {
struct KeyStroke;
}

// What the screens receive for a key press.
struct KeyEvent {
  uint32_t key = 0;  // Windows virtual-key code
  bool repeat = false;
  bool leftSide = false;
  bool operator==(const KeyEvent&) const = default;
};

// The high word of a Windows key message's long parameter: scan code in bits
// 0-7, extended flag in bit 8, Alt (context) in bit 13, previous key state
// (automatic repetition) in bit 14. The flags of a key event are read off it.
uint32_t KeyMessageHighWord(const platform::KeyStroke& stroke);

// Pressed with Alt held, Alt itself, or F10: what Windows reports as a
// system key. Such a press reaches the screens as Control.
bool IsSystemKey(const platform::KeyStroke& stroke);

// Repeat: Alt held or an automatic repetition, except the first press of
// either Alt key. Left side: a fresh press of a key whose scan code is below
// 50 and not extended (the left half of the keyboard, left Control and left
// Shift among them), or the first press of the left Alt key.
KeyEvent BuildKeyEvent(const platform::KeyStroke& stroke);
