#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The player's profile "config.dat": first name, last name, e-mail address and
// login, each ended by a line feed except the login. The configuration tool
// writes it; the game reads it in three different ways, kept here side by side
// because their small differences are what the game's behaviour rests on.
// Bytes are kept as they are: a carriage return stays part of its field.

namespace profile {

constexpr const char* kFileName = "config.dat";

// No reader takes more than this: a longer file cannot be a profile (its
// fields hold a few hundred bytes) and every reader refuses it, as it refuses
// anything but a regular file.
constexpr size_t kReadLimit = 10000;

// A login as the configuration tool accepts it: 1 to 6 characters, each a
// digit or a lower-case letter. A login that comes from anywhere else (the
// network) is held to the same rule before it names a file or is spelled.
constexpr size_t kLoginMaxCharacters = 6;
bool IsLoginCharacter(char c);
bool IsValidLogin(std::string_view login);

struct Names {
  std::string first;
  std::string last;
};

// Startup check: first = text before the first line feed
// (empty if none), last = text between the first and second line feed (empty if
// none). nullopt when the file cannot be read.
std::optional<Names> ReadNames(const std::string& path);

// Startup login reader: the whole file; drops through the first, second and
// third line feed in turn (a drop with no line feed left removes nothing); the
// rest is the login, so a line feed after the login stays in it. nullopt when
// the file cannot be read.
std::optional<std::string> ReadLogin(const std::string& path);

// Score request: line feeds turned to '`' and cut at '`'
// into four fields (a missing field is empty; anything after the fourth is not
// read). nullopt when the file cannot be read or is empty: either way there
// is no profile to send.
std::optional<std::array<std::string, 4>> ReadFields(const std::string& path);

// The whole file; nullopt when it cannot be opened, is not a regular file, is
// longer than kReadLimit or fewer bytes arrive than its length.
std::optional<std::string> ReadWholeFile(const std::string& path);

// The profile text the tool writes: the fields joined by line feeds, with
// nothing after the last.
std::string Compose(const std::array<std::string, 4>& fields);

// The splitting rules alone, for text already in memory.
Names SplitNames(const std::string& text);
std::string SplitLogin(std::string text);
std::array<std::string, 4> SplitFields(std::string text);

}  // namespace profile
