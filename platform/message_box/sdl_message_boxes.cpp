/*
 * Shows a modal SDL box with no parent window; the caption "Error!" picks the error style.
 */
#include "platform/message_box/sdl_message_boxes.h"

#include <SDL.h>

#include <string>

namespace platform {

void SdlMessageBoxes::Show(std::string_view text, std::string_view caption) {
  // The views need not be terminated, so copies give SDL its C strings.
  const std::string message(text);
  const std::string title(caption);
  const uint32_t kind = title == "Error!" ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
  SDL_ShowSimpleMessageBox(kind, title.c_str(), message.c_str(), nullptr);
}

}  // namespace platform
