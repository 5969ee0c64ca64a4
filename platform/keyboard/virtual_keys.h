#pragma once

#include <cstdint>

// The Windows virtual-key codes of the keys the game knows.
namespace platform::vk {

constexpr uint32_t kBackspace = 8;
constexpr uint32_t kTab = 9;
constexpr uint32_t kEnter = 13;
constexpr uint32_t kShift = 16;
constexpr uint32_t kControl = 17;
constexpr uint32_t kAlt = 18;
constexpr uint32_t kEscape = 27;
constexpr uint32_t kSpace = 32;
constexpr uint32_t kPageUp = 33;
constexpr uint32_t kPageDown = 34;
constexpr uint32_t kEnd = 35;
constexpr uint32_t kHome = 36;
constexpr uint32_t kLeft = 37;
constexpr uint32_t kUp = 38;
constexpr uint32_t kRight = 39;
constexpr uint32_t kDown = 40;
constexpr uint32_t kInsert = 45;
constexpr uint32_t kDelete = 46;
constexpr uint32_t kDigit0 = 48;   // '0' .. '9' are 48 .. 57
constexpr uint32_t kLetterA = 65;  // 'A' .. 'Z' are 65 .. 90
constexpr uint32_t kF1 = 112;      // F1 .. F12 are 112 .. 123
constexpr uint32_t kF2 = 113;
constexpr uint32_t kF3 = 114;
constexpr uint32_t kF4 = 115;
constexpr uint32_t kF5 = 116;
constexpr uint32_t kF6 = 117;
constexpr uint32_t kF7 = 118;
constexpr uint32_t kF8 = 119;
constexpr uint32_t kF9 = 120;
constexpr uint32_t kF10 = 121;
constexpr uint32_t kF12 = 123;

// The code of a letter key is its capital's character code.
constexpr uint32_t Letter(char capital) {
  return uint32_t(capital);
}

}  // namespace platform::vk
