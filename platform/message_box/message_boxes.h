#pragma once

#include <string_view>

namespace platform {

// Modal message boxes with one OK button.
class MessageBoxes {
 public:
  virtual ~MessageBoxes() = default;
  // Returns when the player has closed the box.
  virtual void Show(std::string_view text, std::string_view caption) = 0;
};

}  // namespace platform
