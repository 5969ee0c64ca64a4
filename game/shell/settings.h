#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct GameContext;

// The game's settings file "courtwise.conf" in the game folder: plain
// "key = value" lines, '#' starts a comment line. Each key that is missing,
// repeated oddly or holds a value that does not fit keeps its default, so a
// damaged file never stops the game.

inline constexpr const char* kSettingsFileName = "courtwise.conf";
// Only this much of the file is read; a line cut by the bound is dropped.
inline constexpr size_t kSettingsReadLimit = 16 * 1024;
inline constexpr const char* kDefaultServerAddress = "http://127.0.0.1:8750";
// Longest value any key keeps: the values travel inside 999-character URLs.
inline constexpr size_t kLongestSettingValue = 200;
// The largest window scale a player can ask for; no display holds more.
inline constexpr int kLargestWindowScale = 20;

struct Settings {
  std::string ServerAddress;     // "http://host[:port]" without a trailing '/'
  std::string PlayerIdentifier;  // sent to the web server as the lobby's login
  std::string PlayerUserId;
  std::string LinkAddress;  // dotted IPv4 address; empty: all local addresses
  int WindowScale = 0;      // whole factor the window is shown at; 0: automatic
                            // (platform::kAutomaticScale)
};

// The defaults: the local server, the profile's login as identifier.
Settings DefaultSettings(std::string_view profileLogin);
// The settings a file's text gives, key by key over the defaults.
Settings ParseSettings(std::string_view text, std::string_view profileLogin);
// True for a dotted IPv4 address of four decimal numbers 0 to 255.
bool IsDottedIPv4(std::string_view text);

// Reads "courtwise.conf" from the game folder into the context's settings
// fields; the profile's login must already be read.
void ReadSettings(GameContext& ctx);
