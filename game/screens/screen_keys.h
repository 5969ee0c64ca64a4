#pragma once

#include <cstdint>

// The virtual-key codes the screens outside the match answer to.
namespace screen_keys {
constexpr uint32_t kEnter = 13;
constexpr uint32_t kControl = 17;
constexpr uint32_t kEscape = 27;
constexpr uint32_t kUp = 38;
constexpr uint32_t kDown = 40;
}  // namespace screen_keys
