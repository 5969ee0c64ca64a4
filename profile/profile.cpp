#include "profile/profile.h"

#include <algorithm>
#include <vector>

#include "platform/file/regular_file.h"

namespace profile {

namespace {

constexpr char kLineFeed = '\n';
constexpr char kFieldMark = '`';
constexpr int kLinesBeforeLogin = 3;

// Removes the text up to and including the first line feed; nothing when
// there is none.
void DropThroughLineFeed(std::string& text) {
  const size_t end = text.find(kLineFeed);
  if (end != std::string::npos) text.erase(0, end + 1);
}

// The text before the first line feed, or empty when there is none.
std::string TextBeforeLineFeed(const std::string& text) {
  const size_t end = text.find(kLineFeed);
  return end == std::string::npos ? std::string() : text.substr(0, end);
}

}  // namespace

bool IsLoginCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

bool IsValidLogin(std::string_view login) {
  return !login.empty() && login.size() <= kLoginMaxCharacters &&
         std::all_of(login.begin(), login.end(), IsLoginCharacter);
}

Names SplitNames(const std::string& text) {
  std::string rest = text;
  Names names;
  names.first = TextBeforeLineFeed(rest);
  DropThroughLineFeed(rest);
  names.last = TextBeforeLineFeed(rest);
  return names;
}

std::string SplitLogin(std::string text) {
  for (int i = 0; i < kLinesBeforeLogin; ++i) DropThroughLineFeed(text);
  return text;
}

std::array<std::string, 4> SplitFields(std::string text) {
  std::replace(text.begin(), text.end(), kLineFeed, kFieldMark);
  std::array<std::string, 4> fields;
  size_t start = 0;
  for (std::string& field : fields) {
    if (start > text.size()) break;
    const size_t end = std::min(text.find(kFieldMark, start), text.size());
    field = text.substr(start, end - start);
    start = end + 1;
  }
  return fields;
}

std::optional<Names> ReadNames(const std::string& path) {
  const std::optional<std::string> text = ReadWholeFile(path);
  if (!text) return std::nullopt;
  return SplitNames(*text);
}

// Only a regular file counts as a profile: a folder or a pipe named
// "config.dat" reads as a missing profile, and never stalls the reader.
std::optional<std::string> ReadWholeFile(const std::string& path) {
  const std::optional<std::vector<uint8_t>> bytes = platform::ReadSmallFile(path, kReadLimit);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

std::optional<std::string> ReadLogin(const std::string& path) {
  std::optional<std::string> text = ReadWholeFile(path);
  if (!text) return std::nullopt;
  return SplitLogin(std::move(*text));
}

std::string Compose(const std::array<std::string, 4>& fields) {
  return fields[0] + kLineFeed + fields[1] + kLineFeed + fields[2] + kLineFeed + fields[3];
}

std::optional<std::array<std::string, 4>> ReadFields(const std::string& path) {
  const std::optional<std::string> text = ReadWholeFile(path);
  if (!text || text->empty()) return std::nullopt;
  return SplitFields(*text);
}

}  // namespace profile
