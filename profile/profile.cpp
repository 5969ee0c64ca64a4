#include "profile/profile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace profile {

namespace {

constexpr char kLineFeed = '\n';
constexpr char kFieldMark = '`';
constexpr int kLinesBeforeLogin = 3;

using File = std::unique_ptr<std::FILE, decltype(&std::fclose)>;

// Only a regular file counts as a profile: a folder named "config.dat" opens
// on Linux but must read as a missing profile, as it would elsewhere.
File OpenRegularFile(const std::string& path) {
  File file(std::fopen(path.c_str(), "rb"), &std::fclose);
  struct stat info {};
  if (file && (fstat(fileno(file.get()), &info) != 0 || !S_ISREG(info.st_mode))) file.reset();
  return file;
}

std::optional<std::string> ReadAtMost(const std::string& path, size_t limit) {
  File file = OpenRegularFile(path);
  if (!file) return std::nullopt;
  std::string text(limit, '\0');
  text.resize(std::fread(text.data(), 1, limit, file.get()));
  return text;
}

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
  const std::optional<std::string> text = ReadAtMost(path, kReadLimit);
  if (!text) return std::nullopt;
  return SplitNames(*text);
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
  File file = OpenRegularFile(path);
  if (!file) return std::nullopt;
  struct stat info {};
  if (fstat(fileno(file.get()), &info) != 0) return std::nullopt;
  const size_t length = static_cast<size_t>(info.st_size);
  std::string text(length, '\0');
  if (std::fread(text.data(), 1, length, file.get()) < length) return std::nullopt;
  return text;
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
  const std::optional<std::string> text = ReadAtMost(path, kReadLimit);
  if (!text || text->empty()) return std::nullopt;
  return SplitFields(*text);
}

}  // namespace profile
