/*
 * Turns the settings file into the context's settings fields. ReadBounded fetches at most the read
 * limit from a regular file, ParseSettings splits the text at '\n' and hands each line to
 * ApplyLine over DefaultSettings, and ReadSettings copies the result into the context. ApplyLine
 * runs each known key's value through a checker that answers nullopt to keep the present value, so
 * a bad line costs only its own key. A later accepted line for the same key overwrites an earlier
 * one, and ParseSettings and DefaultSettings touch no file.
 */
#include "game/shell/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

#include "game/context/game_context.h"
#include "platform/window/window_scale.h"

namespace {

// The carriage return counts as a blank so that lines with CRLF endings lose their '\r'.
constexpr std::string_view kBlanks = " \t\r";

// Empty when the text is all blanks; "  a b \r" gives "a b", with the inner blank kept.
std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Bytes below 0x20 and 0x7f; the c >= 0 test lets bytes from 0x80 up pass where char is signed, so
// UTF-8 text is accepted.
bool HasNoControlBytes(std::string_view text) {
  return std::none_of(text.begin(), text.end(),
                      [](char c) { return (c >= 0 && c < 0x20) || c == 0x7f; });
}

// Enough for host names, dotted addresses and a bracketed IPv6 address with its port.
bool IsHostAndPortCharacter(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':' ||
         c == '[' || c == ']';
}

// Only "http://" and a host with an optional port, as the lobby's requests
// are made: anything
// else (paths, user names, spaces) could make the requests go somewhere the
// player did not mean.
std::optional<std::string> ServerValue(std::string_view value) {
  while (value.ends_with('/')) value.remove_suffix(1);
  std::string_view host = value;
  if (!host.starts_with("http://")) return std::nullopt;
  host.remove_prefix(std::string_view("http://").size());
  if (host.empty() || host.front() == ':' || host.back() == ':' ||
      !std::all_of(host.begin(), host.end(), IsHostAndPortCharacter))
    return std::nullopt;
  return std::string(value);
}

// An empty value passes and clears the field, replacing even the login default of the identifier.
std::optional<std::string> TextValue(std::string_view value) {
  if (!HasNoControlBytes(value)) return std::nullopt;
  return std::string(value);
}

// An empty value passes and means all local addresses.
std::optional<std::string> LinkAddressValue(std::string_view value) {
  if (!value.empty() && !IsDottedIPv4(value)) return std::nullopt;
  return std::string(value);
}

// "auto" or a whole factor from 1 to the largest; the display may still
// lower it.
std::optional<int> WindowScaleValue(std::string_view value) {
  if (value == "auto") return platform::kAutomaticScale;
  int scale = 0;
  // from_chars takes no sign or blank, so "+3" fails and "3x" stops short of the end; both are
  // refused, as is "0".
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), scale);
  if (value.empty() || error != std::errc() || end != value.data() + value.size() || scale < 1 ||
      scale > kLargestWindowScale)
    return std::nullopt;
  return scale;
}

void ApplyLine(Settings& settings, std::string_view line) {
  line = Trim(line);
  // A comment line must start with '#' after trimming; a '#' later in a line belongs to the value.
  if (line.empty() || line.front() == '#') return;
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return;
  const std::string_view key = Trim(line.substr(0, equals));
  const std::string_view value = Trim(line.substr(equals + 1));
  // Measured after trimming; a longer value is not cut but leaves the key at its present value.
  if (value.size() > kLongestSettingValue) return;
  // The window scale is an int, so it is settled before the string fields below.
  if (key == "window_scale") {
    if (const auto scale = WindowScaleValue(value)) settings.WindowScale = *scale;
    return;
  }
  std::optional<std::string> accepted;
  std::string* field = nullptr;
  if (key == "server") {
    accepted = ServerValue(value);
    field = &settings.ServerAddress;
  } else if (key == "identifier") {
    accepted = TextValue(value);
    field = &settings.PlayerIdentifier;
  } else if (key == "user_id") {
    accepted = TextValue(value);
    field = &settings.PlayerUserId;
  } else if (key == "link_address") {
    accepted = LinkAddressValue(value);
    field = &settings.LinkAddress;
  }
  // An unknown key leaves field null and the line is ignored.
  if (field && accepted) *field = std::move(*accepted);
}

// At most the bound, from a regular file only: a folder, a pipe or a device
// named like the settings must neither block nor feed the game endlessly.
std::optional<std::string> ReadBounded(const std::string& path) {
  // O_NONBLOCK keeps a FIFO with no writer from blocking the open.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::optional<std::string> text;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    // One byte past the limit tells a file that exceeds it from one that exactly fills it.
    std::string buffer(kSettingsReadLimit + 1, '\0');
    size_t filled = 0;
    while (filled < buffer.size()) {
      const ssize_t got = ::read(fd, buffer.data() + filled, buffer.size() - filled);
      // End of file or an error ends the read with what has arrived so far.
      if (got <= 0) break;
      filled += size_t(got);
    }
    buffer.resize(filled);
    if (filled > kSettingsReadLimit) {
      // Keeps bytes up to the last '\n' within the limit: with the limit at 16384 and that '\n' at
      // index 16000, 16001 bytes remain; with none, nothing does. A file of exactly 16384 bytes is
      // kept whole.
      const size_t lastLineFeed = buffer.rfind('\n', kSettingsReadLimit - 1);
      buffer.resize(lastLineFeed == std::string::npos ? 0 : lastLineFeed + 1);
    }
    text = std::move(buffer);
  }
  ::close(fd);
  // nullopt when the file cannot be opened or is not regular; an empty file gives an empty text
  // and so the defaults.
  return text;
}

}  // namespace

bool IsDottedIPv4(std::string_view text) {
  int parts = 0;
  for (;;) {
    const size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (part.empty() || part.size() > 3 || error != std::errc() ||
        end != part.data() + part.size() || value > 255)
      return false;
    ++parts;
    if (dot == std::string_view::npos) return parts == 4;
    text.remove_prefix(dot + 1);
  }
}

// The user id and link address stay empty and the window scale 0.
Settings DefaultSettings(std::string_view profileLogin) {
  Settings settings;
  settings.ServerAddress = kDefaultServerAddress;
  settings.PlayerIdentifier = std::string(profileLogin);
  return settings;
}

Settings ParseSettings(std::string_view text, std::string_view profileLogin) {
  Settings settings = DefaultSettings(profileLogin);
  while (!text.empty()) {
    const size_t end = text.find('\n');
    ApplyLine(settings, text.substr(0, end));
    // A last line without '\n' is still applied.
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return settings;
}

void ReadSettings(GameContext& ctx) {
  // The file name is appended to BasePath as it stands.
  const std::optional<std::string> text = ReadBounded(ctx.BasePath + kSettingsFileName);
  Settings settings =
      text ? ParseSettings(*text, ctx.PlayerLogin) : DefaultSettings(ctx.PlayerLogin);
  ctx.ServerAddress = std::move(settings.ServerAddress);
  ctx.PlayerIdentifier = std::move(settings.PlayerIdentifier);
  ctx.PlayerUserId = std::move(settings.PlayerUserId);
  ctx.LinkAddress = std::move(settings.LinkAddress);
  ctx.WindowScale = settings.WindowScale;
}
