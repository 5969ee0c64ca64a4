#pragma once

#include "platform/message_box/message_boxes.h"

namespace platform {

// SDL2's message boxes: one OK button; a box captioned "Error!" shows as an error.
class SdlMessageBoxes final : public MessageBoxes {
 public:
  void Show(std::string_view text, std::string_view caption) override;
};

}  // namespace platform
