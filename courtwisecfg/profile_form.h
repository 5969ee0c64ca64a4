#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "profile/profile.h"

// What the configuration dialog does with its four boxes, apart from any
// window: filling them from the profile, the checks, and writing the profile.

namespace cfg {

inline constexpr const char* kErrorCaption = "Error!";
inline constexpr const char* kSavedCaption = "All right!";
inline constexpr const char* kSavedText = "Your data was saved successfully";
inline constexpr const char* kNoProgramPathText = "Can't open the program";
inline constexpr const char* kCannotCreateText = "Can't create file for data";

// The login box takes no more than this many characters.
inline constexpr size_t kLoginMaxCharacters = profile::kLoginMaxCharacters;
// Every field of the profile fits in 99 bytes; the game relies on it.
inline constexpr size_t kFieldMaxBytes = 99;

struct Boxes {
  std::string firstName;
  std::string lastName;
  std::string email;
  std::string login;
};

struct Message {
  std::string text;
  std::string caption;
};

struct SaveOutcome {
  bool saved = false;
  Message message;  // always shown, success or not
};

// The folder of the running program, with its trailing '/': the game folder,
// where the profile lives. nullopt when the program's path cannot be found.
std::optional<std::string> ToolFolder();

// The boxes as the dialog first shows them. A field is shown only when it
// ends with a line feed and has at least two characters; the login only when
// at least three characters remain. A profile that cannot be read in full
// leaves every box empty.
Boxes FillBoxes(const std::string& toolFolder);

// Checks the boxes in order and, when all pass, replaces "config.dat" in
// `toolFolder` as a whole: a refused entry or a failed write leaves the file
// as it was.
SaveOutcome SaveProfile(const Boxes& boxes, const std::string& toolFolder);

// What the login box keeps of `typed` when it already holds `heldCharacters`
// characters: letters turned to lower case, cut so the box never exceeds six
// characters (a UTF-8 character is never split).
std::string LoginBoxInsertion(size_t heldCharacters, std::string_view typed);

}  // namespace cfg
