#include <gtk/gtk.h>

#include "voxtoggle/dialog.h"
#include "voxtoggle/speech_switch.h"

// Voxtoggle: switches the game's speech off and on by renaming the speech
// server's program in the game folder, where this tool lies too.
int main(int argc, char* argv[]) {
  gtk_init(&argc, &argv);
  const std::optional<std::string> folder = voxtoggle::ToolFolder();
  if (!folder) {
    voxtoggle::ShowMessage(nullptr, {voxtoggle::kNoProgramPathText, voxtoggle::kErrorCaption});
    return 1;
  }
  const voxtoggle::SpeechSwitch state = voxtoggle::ReadSpeechSwitch(*folder);
  if (state == voxtoggle::SpeechSwitch::Missing) {
    voxtoggle::ShowMessage(nullptr, {voxtoggle::kNoServerText, voxtoggle::kErrorCaption});
    return 1;
  }
  return voxtoggle::RunSwitchDialog(*folder, state);
}
