#pragma once

#include <optional>
#include <string>

// What Voxtoggle does apart from any window: it switches the game's speech
// off and on by renaming the speech server's program in its own folder, which
// is the game folder. The game starts "Voxrelay"; under "Voxrelay1" it finds
// nothing to start and plays on without speech.

namespace voxtoggle {

inline constexpr const char* kOnName = "Voxrelay";
inline constexpr const char* kOffName = "Voxrelay1";

inline constexpr const char* kErrorCaption = "Error!";
inline constexpr const char* kDoneCaption = "Ok!";
inline constexpr const char* kEnabledText = "SAPI features in Courtwise have been activated";
inline constexpr const char* kDisabledText = "Please restart your computer to make changes active";
inline constexpr const char* kRetryText = "Please restart this program and try again";
inline constexpr const char* kNoProgramPathText = "Can't open the program";
inline constexpr const char* kNoServerText =
    "There is no speech to switch: neither Voxrelay nor Voxrelay1 is in the folder of this "
    "program. Run Voxtoggle from the game folder.";

// On: "Voxrelay" is there (with or without "Voxrelay1"). Off: only
// "Voxrelay1". Missing: neither, so there is nothing to switch.
enum class SpeechSwitch { On, Off, Missing };

struct Message {
  std::string text;
  std::string caption;
};

struct SwitchOutcome {
  bool switched = false;
  Message message;  // always shown, success or not
};

// The folder of the running program, with its trailing '/'. nullopt when the
// program's path cannot be found.
std::optional<std::string> ToolFolder();

// A name counts only when it is a regular file that can be opened for
// reading: a folder or a dangling link of that name is no server.
SpeechSwitch ReadSpeechSwitch(const std::string& folder);

// Renames "Voxrelay1" to "Voxrelay". Never replaces anything already named
// "Voxrelay"; a failed rename is reported with its reason.
SwitchOutcome EnableSpeech(const std::string& folder);

// Removes an old "Voxrelay1", then renames "Voxrelay" to "Voxrelay1". Never
// replaces anything else named "Voxrelay1"; speech counts as off only when
// "Voxrelay" is gone and "Voxrelay1" is there.
SwitchOutcome DisableSpeech(const std::string& folder);

}  // namespace voxtoggle
