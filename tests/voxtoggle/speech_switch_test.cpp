/*
 * Tests the voxtoggle speech switch against real folders under the system temp directory.
 * ScratchFolder makes a fresh folder per test, Put places a file, folder, dangling link or pipe
 * under a name, and Look reports afterwards what bears it. Table-driven parameterized suites check
 * how ReadSpeechSwitch reads the two server names, and how EnableSpeech and DisableSpeech rename
 * between them and word their messages. They also check that both move functions never replace an
 * existing name, and a last test checks ToolFolder against /proc/self/exe.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "voxtoggle/move_name.h"
#include "voxtoggle/speech_switch.h"

namespace {

namespace fs = std::filesystem;
using voxtoggle::SpeechSwitch;

// What bears one of the two names in the scratch folder.
enum class Entry { None, File, Folder, DanglingLink, Pipe };

// The two servers carry different bytes so a test sees which one ended where.
constexpr const char* kOnServer = "server that was on";
constexpr const char* kOffServer = "server that was off";

// Owns a uniquely named folder, removed with everything in it when the object goes; copying is
// deleted so two owners never remove the same folder.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "voxtoggle-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place; a failure is reported without stopping the
    // test.
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
    // The trailing slash lets names be appended directly.
    path_ = pattern + "/";
  }
  ~ScratchFolder() { fs::remove_all(path_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }

  // contents is written only for Entry::File, and Entry::None leaves the name free; the dangling
  // link points at "nowhere" in the folder, which nothing creates.
  void Put(const char* name, Entry entry, const char* contents) const {
    const std::string target = path_ + name;
    switch (entry) {
      case Entry::None:
        break;
      case Entry::File:
        std::ofstream(target, std::ios::binary) << contents;
        break;
      case Entry::Folder:
        fs::create_directory(target);
        break;
      case Entry::DanglingLink:
        fs::create_symlink(path_ + "nowhere", target);
        break;
      case Entry::Pipe:
        // On failure ASSERT_EQ returns only from Put.
        ASSERT_EQ(mkfifo(target.c_str(), 0600), 0);
        break;
    }
  }

  // The bytes of a regular file, "<folder>" or "<link>" for those, nullopt
  // when the name is free.
  std::optional<std::string> Look(const char* name) const {
    const fs::path target = path_ + name;
    // symlink_status does not follow links, so a dangling link reads as "<link>" instead of as a
    // free name.
    const fs::file_status status = fs::symlink_status(target);
    if (!fs::exists(status)) return std::nullopt;
    if (fs::is_symlink(status)) return "<link>";
    if (fs::is_directory(status)) return "<folder>";
    // Anything else is read as a file; no test calls Look on a pipe, which would block here.
    std::ifstream file(target, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

 private:
  std::string path_;
};

struct StateCase {
  const char* name;
  Entry on;
  Entry off;
  SpeechSwitch expected;
};

// gtest finds this PrintTo by argument lookup and prints the case name in place of the raw struct.
void PrintTo(const StateCase& c, std::ostream* os) {
  *os << c.name;
}

// Only a regular file counts as a server: a folder, dangling link or pipe under a name leaves that
// name empty, and a server under the on-name wins over one under the off-name.
const StateCase kStateCases[] = {
    {"NeitherIsThere", Entry::None, Entry::None, SpeechSwitch::Missing},
    {"OnlyTheServer", Entry::File, Entry::None, SpeechSwitch::On},
    {"OnlyTheSwitchedOffServer", Entry::None, Entry::File, SpeechSwitch::Off},
    {"BothCountAsOn", Entry::File, Entry::File, SpeechSwitch::On},
    {"AFolderIsNoServer", Entry::Folder, Entry::File, SpeechSwitch::Off},
    {"ADanglingLinkIsNoServer", Entry::DanglingLink, Entry::File, SpeechSwitch::Off},
    {"FoldersUnderBothNames", Entry::Folder, Entry::Folder, SpeechSwitch::Missing},
    // A pipe would block an ordinary open for reading.
    {"APipeIsNoServerAndDoesNotHang", Entry::Pipe, Entry::Pipe, SpeechSwitch::Missing},
};

class ReadSpeechSwitchTest : public testing::TestWithParam<StateCase> {};

TEST_P(ReadSpeechSwitchTest, TellsTheStateFromTheFolder) {
  const StateCase& c = GetParam();
  ScratchFolder folder;
  folder.Put(voxtoggle::kOnName, c.on, kOnServer);
  folder.Put(voxtoggle::kOffName, c.off, kOffServer);
  EXPECT_EQ(voxtoggle::ReadSpeechSwitch(folder.path()), c.expected);
}

// The case name becomes the test name, so each must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Folders, ReadSpeechSwitchTest, testing::ValuesIn(kStateCases),
                         [](const auto& info) { return std::string(info.param.name); });

enum class Action { Enable, Disable };

struct SwitchCase {
  const char* name;
  Entry on;
  Entry off;
  Action action;
  bool switched;
  // The whole message on success; on failure the reason after the retry text.
  std::string text;
  // What Look returns for each name after the action: the server text that ended there, a marker,
  // or nullopt for a free name.
  std::optional<std::string> onAfter;
  std::optional<std::string> offAfter;
};

void PrintTo(const SwitchCase& c, std::ostream* os) {
  *os << c.name;
}

// A successful switch moves the file, and a disable may replace an old copy under the off-name,
// while an enable never replaces whatever bears the on-name.
const SwitchCase kSwitchCases[] = {
    {"EnableRenamesTheSwitchedOffServer", Entry::None, Entry::File, Action::Enable, true,
     voxtoggle::kEnabledText, kOffServer, std::nullopt},
    {"DisableRenamesTheServer", Entry::File, Entry::None, Action::Disable, true,
     voxtoggle::kDisabledText, std::nullopt, kOnServer},
    {"DisableWithBothReplacesTheOldCopy", Entry::File, Entry::File, Action::Disable, true,
     voxtoggle::kDisabledText, std::nullopt, kOnServer},

    {"EnableNeverReplacesAServer", Entry::File, Entry::File, Action::Enable, false,
     "Voxrelay1 could not be renamed to Voxrelay: something else with that name is in the way.",
     kOnServer, kOffServer},
    {"EnableWithAFolderInTheWay", Entry::Folder, Entry::File, Action::Enable, false,
     "Voxrelay1 could not be renamed to Voxrelay: something else with that name is in the way.",
     "<folder>", kOffServer},
    {"EnableWithALinkInTheWay", Entry::DanglingLink, Entry::File, Action::Enable, false,
     "Voxrelay1 could not be renamed to Voxrelay: something else with that name is in the way.",
     "<link>", kOffServer},
    {"DisableWithAFolderInTheWay", Entry::File, Entry::Folder, Action::Disable, false,
     "Voxrelay could not be renamed to Voxrelay1: something else with that name is in the way.",
     kOnServer, "<folder>"},
    {"EnableAfterTheServerVanished", Entry::None, Entry::None, Action::Enable, false,
     "Voxrelay1 could not be renamed to Voxrelay: No such file or directory.", std::nullopt,
     std::nullopt},
    // Removing the old copy first would leave no server at all.
    {"DisableWithoutAServerKeepsTheOldCopy", Entry::None, Entry::File, Action::Disable, false,
     "Voxrelay is no longer there.", std::nullopt, kOffServer},
};

class SwitchTest : public testing::TestWithParam<SwitchCase> {};

TEST_P(SwitchTest, RenamesSafelyAndSaysWhatHappened) {
  const SwitchCase& c = GetParam();
  ScratchFolder folder;
  folder.Put(voxtoggle::kOnName, c.on, kOnServer);
  folder.Put(voxtoggle::kOffName, c.off, kOffServer);

  const voxtoggle::SwitchOutcome outcome = c.action == Action::Enable
                                               ? voxtoggle::EnableSpeech(folder.path())
                                               : voxtoggle::DisableSpeech(folder.path());

  EXPECT_EQ(outcome.switched, c.switched);
  if (c.switched) {
    EXPECT_EQ(outcome.message.caption, voxtoggle::kDoneCaption);
    EXPECT_EQ(outcome.message.text, c.text);
  } else {
    // On failure the message is the retry text, a blank line, then the reason, e.g. kRetryText
    // followed by "\n\nVoxrelay is no longer there.".
    EXPECT_EQ(outcome.message.caption, voxtoggle::kErrorCaption);
    EXPECT_EQ(outcome.message.text, std::string(voxtoggle::kRetryText) + "\n\n" + c.text);
  }
  // Both names are checked after every case, so a refused switch must leave both exactly as they
  // were.
  EXPECT_EQ(folder.Look(voxtoggle::kOnName), c.onAfter);
  EXPECT_EQ(folder.Look(voxtoggle::kOffName), c.offAfter);
}

INSTANTIATE_TEST_SUITE_P(Folders, SwitchTest, testing::ValuesIn(kSwitchCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SwitchTest, EnableThenDisableGivesTheSameServerBack) {
  ScratchFolder folder;
  folder.Put(voxtoggle::kOffName, Entry::File, kOffServer);
  ASSERT_TRUE(voxtoggle::EnableSpeech(folder.path()).switched);
  EXPECT_EQ(voxtoggle::ReadSpeechSwitch(folder.path()), SpeechSwitch::On);
  ASSERT_TRUE(voxtoggle::DisableSpeech(folder.path()).switched);
  EXPECT_EQ(voxtoggle::ReadSpeechSwitch(folder.path()), SpeechSwitch::Off);
  // The off-name holds kOffServer again, so the same file went out and came back.
  EXPECT_EQ(folder.Look(voxtoggle::kOffName), kOffServer);
}

// Both ways of moving a name: the rename, and the link and unlink that stand
// in for it where the file system lacks RENAME_NOREPLACE.
struct MoveWay {
  const char* name;
  // Returns 0 on success, or an errno value such as EEXIST or ENOENT, as the tests below expect.
  int (*move)(const std::string&, const std::string&);
};

void PrintTo(const MoveWay& way, std::ostream* os) {
  *os << way.name;
}

class MoveNameTest : public testing::TestWithParam<MoveWay> {};

TEST_P(MoveNameTest, MovesAFileToAFreeName) {
  ScratchFolder folder;
  folder.Put("from", Entry::File, "bytes");
  EXPECT_EQ(GetParam().move(folder.path() + "from", folder.path() + "to"), 0);
  EXPECT_EQ(folder.Look("from"), std::nullopt);
  EXPECT_EQ(folder.Look("to"), "bytes");
}

TEST_P(MoveNameTest, NeverReplacesWhatBearsTheName) {
  // A fresh folder for each kind, so each case starts from a clean folder.
  for (Entry inTheWay : {Entry::File, Entry::Folder, Entry::DanglingLink}) {
    ScratchFolder folder;
    folder.Put("from", Entry::File, "new");
    folder.Put("to", inTheWay, "old");
    // Captured before the move so the check also holds for folders and links, whose Look value is
    // a marker.
    const std::optional<std::string> before = folder.Look("to");
    EXPECT_EQ(GetParam().move(folder.path() + "from", folder.path() + "to"), EEXIST);
    EXPECT_EQ(folder.Look("from"), "new");
    EXPECT_EQ(folder.Look("to"), before);
  }
}

TEST_P(MoveNameTest, ReportsAMissingSource) {
  ScratchFolder folder;
  // A missing source must not create the destination.
  EXPECT_EQ(GetParam().move(folder.path() + "from", folder.path() + "to"), ENOENT);
  EXPECT_EQ(folder.Look("to"), std::nullopt);
}

// Both functions run through the same three tests.
INSTANTIATE_TEST_SUITE_P(Ways, MoveNameTest,
                         testing::Values(MoveWay{"Rename", voxtoggle::MoveWithoutReplacing},
                                         MoveWay{"Link", voxtoggle::MoveByLinking}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ToolFolderTest, IsTheFolderOfTheRunningProgram) {
  const std::optional<std::string> folder = voxtoggle::ToolFolder();
  ASSERT_TRUE(folder.has_value());
  ASSERT_EQ(folder->back(), '/');
  // The test binary's name under the returned folder must reach the running program;
  // /proc/self/exe is the Linux link to it.
  EXPECT_TRUE(fs::equivalent(*folder + "voxtoggle_tests", "/proc/self/exe"));
}

}  // namespace
