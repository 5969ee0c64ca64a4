/*
 * Loads and saves the player profile behind the four boxes of the configuration dialog, with no
 * window code of its own. FillBoxes reads the whole profile, takes the first three line-feed-ended
 * fields off its front, and keeps what is left as the login. SaveProfile trims every box and
 * checks first name, last name, e-mail and login in that order, stopping at the first refusal.
 * Only when all four pass does it compose the text and swap it in through a temporary file.
 * LoginBoxInsertion limits typing in the login box, counting UTF-8 characters rather than bytes.
 */
#include "courtwisecfg/profile_form.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>

#include "platform/process/program_path.h"
#include "profile/profile.h"

namespace cfg {

namespace {

constexpr char kLineFeed = '\n';
// The characters the C library classes as white space.
constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";
// The first three boxes show a field only when it has at least this many bytes.
constexpr size_t kShownFieldMinBytes = 2;
constexpr size_t kShownLoginMinBytes = 3;

constexpr const char* kLoginRefusedText =
    "You must tape your login by using numbers or letters only\n"
    "Please note, this field can't be blank.";

struct NameField {
  const char* missingText;
  const char* lineBreakText;
  const char* tooLongText;
};

constexpr NameField kFirstName = {"You forgot to tape your first name",
                                  "Your first name can't contain a line break",
                                  "Your first name is too long (at most 99 bytes)"};
constexpr NameField kLastName = {"You forgot to tape your last name",
                                 "Your last name can't contain a line break",
                                 "Your last name is too long (at most 99 bytes)"};
constexpr NameField kEmail = {"You forgot to tape your e-mail",
                              "Your e-mail can't contain a line break",
                              "Your e-mail is too long (at most 99 bytes)"};
constexpr const char* kLoginTooLongText = "Your login can't have more than 6 characters";

// Returns an empty string when the text is empty or all white space; "  ab \n" gives first 2 and
// last 3, so "ab".
std::string Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(kWhiteSpace);
  return std::string(text.substr(first, last - first + 1));
}

// UTF-8 continuation bytes have the form 10xxxxxx; LoginBoxInsertion counts only the other bytes
// as characters.
bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Only A to Z change, so the bytes of a multi-byte UTF-8 character pass through untouched.
char LowerCaseAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

SaveOutcome Refusal(const char* text) {
  return {false, {text, kErrorCaption}};
}

// The first failing check of a name-like field, or nullopt when it passes.
std::optional<SaveOutcome> CheckField(const std::string& trimmed, const NameField& rules) {
  // The order sets which message the player sees: an empty box is reported before a line break,
  // and a line break before length. Length is counted in bytes after trimming, so 100 bytes is
  // refused.
  if (trimmed.empty()) return Refusal(rules.missingText);
  if (trimmed.find_first_of("\r\n") != std::string::npos) return Refusal(rules.lineBreakText);
  if (trimmed.size() > kFieldMaxBytes) return Refusal(rules.tooLongText);
  return std::nullopt;
}

std::optional<SaveOutcome> CheckLogin(const std::string& trimmed) {
  // An empty login and one with any refused character get the same message; the length check runs
  // only after both pass, and it counts bytes.
  if (trimmed.empty() || !std::all_of(trimmed.begin(), trimmed.end(), profile::IsLoginCharacter)) {
    return Refusal(kLoginRefusedText);
  }
  if (trimmed.size() > kLoginMaxCharacters) return Refusal(kLoginTooLongText);
  return std::nullopt;
}

// The box text for the field at the start of `text`, which then loses that
// field and its line feed.
std::string TakeShownField(std::string& text) {
  // With no line feed the text is left whole, so every later call also returns empty. Tracing
  // "Jo\nX\nmail\nabc": "Jo", then "" (end is 1), then "mail", and the login gets "abc".
  const size_t end = text.find(kLineFeed);
  if (end == std::string::npos) return {};
  std::string shown = end >= kShownFieldMinBytes ? text.substr(0, end) : std::string();
  text.erase(0, end + 1);
  return shown;
}

// A new profile gets the permissions any newly created file would; a replaced
// one keeps its own.
mode_t ProfileMode(const std::string& path) {
  struct stat info {};
  // Keeps every mode bit of the existing file, set-id and sticky bits included.
  if (stat(path.c_str(), &info) == 0) return info.st_mode & 07777;
  // umask can only be read by setting it, so the old mask is put back at once; a mask of 022 gives
  // 0644.
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

bool WriteAll(int fd, const std::string& text) {
  size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write counts as failure; treating it as progress would loop forever.
    if (n <= 0) return false;
    written += static_cast<size_t>(n);
  }
  return true;
}

// Writes `text` beside `path` and renames it over `path`, so that the profile
// is either the old one or the whole new one, never a part.
bool ReplaceFile(const std::string& path, const std::string& text) {
  std::string temporary = path + ".XXXXXX";
  // mkstemp fills in the X's in place and creates the file beside the profile, so the rename stays
  // within one folder.
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return false;
  // The data is flushed to disk before the rename, so the new name never points at a partly
  // written file.
  const bool written = fchmod(fd, ProfileMode(path)) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
  const bool closed = close(fd) == 0;
  if (written && closed && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  // Every failure after the temporary file exists removes it, so no stray files are left beside
  // the profile.
  unlink(temporary.c_str());
  return false;
}

}  // namespace

std::optional<std::string> ToolFolder() {
  std::string folder = platform::RunningProgramFolder();
  if (folder.empty()) return std::nullopt;
  return folder;
}

Boxes FillBoxes(const std::string& toolFolder) {
  // The file name is appended directly, which relies on the trailing '/' that ToolFolder's folder
  // carries.
  std::optional<std::string> text = profile::ReadWholeFile(toolFolder + profile::kFileName);
  if (!text) return {};
  Boxes boxes;
  boxes.firstName = TakeShownField(*text);
  boxes.lastName = TakeShownField(*text);
  boxes.email = TakeShownField(*text);
  // Whatever follows the third line feed, up to the end of the file, becomes the login.
  if (text->size() >= kShownLoginMinBytes) boxes.login = *text;
  return boxes;
}

SaveOutcome SaveProfile(const Boxes& boxes, const std::string& toolFolder) {
  // The trimmed values, not the raw boxes, are both checked and written.
  const std::array<std::string, 4> fields = {Trim(boxes.firstName), Trim(boxes.lastName),
                                             Trim(boxes.email), Trim(boxes.login)};
  if (auto refusal = CheckField(fields[0], kFirstName)) return *refusal;
  if (auto refusal = CheckField(fields[1], kLastName)) return *refusal;
  if (auto refusal = CheckField(fields[2], kEmail)) return *refusal;
  if (auto refusal = CheckLogin(fields[3])) return *refusal;
  if (!ReplaceFile(toolFolder + profile::kFileName, profile::Compose(fields))) {
    return Refusal(kCannotCreateText);
  }
  return {true, {kSavedText, kSavedCaption}};
}

std::string LoginBoxInsertion(size_t heldCharacters, std::string_view typed) {
  std::string kept;
  size_t characters = heldCharacters;
  for (char c : typed) {
    // Only lead bytes advance the count, and the loop stops on the first lead byte past the limit,
    // so its continuation bytes are dropped with it. With five characters held and "Ab" typed, 'A'
    // becomes "a" and 'b' is cut.
    if (!IsContinuationByte(c) && characters++ >= kLoginMaxCharacters) break;
    kept += LowerCaseAscii(c);
  }
  return kept;
}

}  // namespace cfg
