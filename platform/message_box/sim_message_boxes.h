#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/message_box/message_boxes.h"

namespace platform {

// Message boxes of the tests: each one is kept, none waits for anybody.
class SimMessageBoxes final : public MessageBoxes {
 public:
  struct Shown {
    std::string text;
    std::string caption;
    bool operator==(const Shown&) const = default;
  };

  void Show(std::string_view text, std::string_view caption) override {
    shown.push_back(Shown{std::string(text), std::string(caption)});
  }

  std::vector<Shown> shown;
};

}  // namespace platform
