#pragma once

#include <gtk/gtk.h>

#include <string>

#include "voxtoggle/speech_switch.h"

namespace voxtoggle {

// Shows the switch dialog for a folder whose speech is `state` (On or Off)
// and returns when the player has closed it: 0 when it closed after a
// switch or without one, 1 when a switch failed.
int RunSwitchDialog(const std::string& folder, SpeechSwitch state);

// A modal message box with one OK button, named by its caption for a screen
// reader. `parent` may be null.
void ShowMessage(GtkWindow* parent, const Message& message);

}  // namespace voxtoggle
