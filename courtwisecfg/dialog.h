#pragma once

#include <gtk/gtk.h>

#include <string>

#include "courtwisecfg/profile_form.h"

namespace cfg {

// Shows the configuration dialog, filled from the profile in `toolFolder`,
// and returns when the player has closed it (saved or not).
void RunConfigurationDialog(const std::string& toolFolder);

// A modal message box with one OK button. `parent` may be null.
void ShowMessage(GtkWindow* parent, const Message& message);

}  // namespace cfg
