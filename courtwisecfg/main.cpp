#include <gtk/gtk.h>

#include "courtwisecfg/dialog.h"
#include "courtwisecfg/profile_form.h"

// courtwisecfg: the dialog in which the player enters the profile the game
// needs before it will start. It writes "config.dat" beside itself, in the
// game folder.
int main(int argc, char* argv[]) {
  gtk_init(&argc, &argv);
  const std::optional<std::string> toolFolder = cfg::ToolFolder();
  if (!toolFolder) {
    cfg::ShowMessage(nullptr, {cfg::kNoProgramPathText, cfg::kErrorCaption});
    return 1;
  }
  cfg::RunConfigurationDialog(*toolFolder);
  return 0;
}
