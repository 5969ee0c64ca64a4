#pragma once

#include <string>

#include "platform/message_box/message_boxes.h"

namespace platform {

// Message boxes a screen reader reads: GTK 3 dialogs, which Orca reaches
// through AT-SPI, with one OK button and the caption as their title. The
// text always goes to standard error as well, prefixed with the program's
// name, so that a player at a terminal, or one without a display, learns it
// too. A text of two parts separated by a blank line shows its first part as
// the message and the second as its explanation.
class GtkMessageBoxes final : public MessageBoxes {
 public:
  explicit GtkMessageBoxes(std::string programName);
  void Show(std::string_view text, std::string_view caption) override;

 private:
  // GTK is brought up on the first box only, so that a game that never shows
  // one never talks to the display through it; false when there is no display.
  bool GtkReady();

  std::string programName_;
  enum class Gtk { Untried, Ready, Unavailable } gtk_ = Gtk::Untried;
};

}  // namespace platform
