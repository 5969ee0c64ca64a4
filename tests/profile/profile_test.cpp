/*
 * Checks the profile readers against the same file contents: a table of byte strings gives, for
 * each, what ReadNames, ReadLogin and ReadFields should return, and one parameterized test writes
 * each to the scratch game folder and runs all three. The cases show how differently the readers
 * split lines: a name counts only if a line feed ends it, the login is everything after the third
 * line feed or after the last one when there are fewer, and the score-request fields are the first
 * four pieces with a grave accent also splitting. Further tests check that every reader,
 * ReadWholeFile included, refuses a missing file, a folder, a named pipe or a file past
 * kReadLimit.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "profile/profile.h"
#include "tests/support/sim_platform.h"

namespace {

using Fields = std::array<std::string, 4>;

// One file content with what each reader should make of it; name also labels the test instance.
struct ProfileCase {
  const char* name;
  std::string bytes;
  profile::Names names;
  std::string login;
  Fields fields;
};

// Lets gtest print a failing case by its name instead of dumping its bytes.
void PrintTo(const ProfileCase& c, std::ostream* os) {
  *os << c.name;
}

// EmptyFields and EmptyFile expect the same from every reader except ReadFields, which the test
// body expects to refuse an empty file.
const ProfileCase kCases[] = {
    {"WellFormed",
     "Ann\nLee\nann@example.org\nann7",
     {"Ann", "Lee"},
     "ann7",
     {"Ann", "Lee", "ann@example.org", "ann7"}},
    {"NoLineFeed", "annlee", {"", ""}, "annlee", {"annlee", "", "", ""}},
    {"OneLineFeed", "Ann\nLee", {"Ann", ""}, "Lee", {"Ann", "Lee", "", ""}},
    {"TwoLineFeeds", "Ann\nLee\nmail", {"Ann", "Lee"}, "mail", {"Ann", "Lee", "mail", ""}},
    {"FourOneCharacterFields", "a\nb\nc\nd", {"a", "b"}, "d", {"a", "b", "c", "d"}},
    {"TrailingLineFeedStaysInTheLogin",
     "Ann\nLee\nmail\nann7\n",
     {"Ann", "Lee"},
     "ann7\n",
     {"Ann", "Lee", "mail", "ann7"}},
    {"MoreLinesAfterTheLogin", "a\nb\nc\nd\ne\nf", {"a", "b"}, "d\ne\nf", {"a", "b", "c", "d"}},
    {"CarriageReturnsStayInTheirFields",
     "Ann\r\nLee\r\nmail\r\nann7\r\n",
     {"Ann\r", "Lee\r"},
     "ann7\r\n",
     {"Ann\r", "Lee\r", "mail\r", "ann7\r"}},
    {"GraveAccentSplitsOnlyForTheScoreRequest",
     "An`n\nLee\nmail\nann7",
     {"An`n", "Lee"},
     "ann7",
     {"An", "n", "Lee", "mail"}},
    {"EmptyFields", "\n\n\n", {"", ""}, "", {"", "", "", ""}},
    {"EmptyFile", "", {"", ""}, "", {"", "", "", ""}},
};

class ProfileReadersTest : public testing_support::SimPlatformTest,
                           public ::testing::WithParamInterface<ProfileCase> {
 protected:
  std::string WriteProfile(const std::string& bytes) {
    // Written into the fixture's scratch game folder; the readers take the full path returned.
    WriteBytes(profile::kFileName, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    return (gameDir / profile::kFileName).string();
  }
};

TEST_P(ProfileReadersTest, EachReaderSplitsTheFileItsOwnWay) {
  const ProfileCase& c = GetParam();
  const std::string path = WriteProfile(c.bytes);

  const std::optional<profile::Names> names = profile::ReadNames(path);
  // ReadNames answers even for a file with no line feeds or no bytes, so a missing value here
  // means the file itself was not read.
  ASSERT_TRUE(names);
  EXPECT_EQ(names->first, c.names.first);
  EXPECT_EQ(names->last, c.names.last);

  EXPECT_EQ(profile::ReadLogin(path), c.login);

  // An empty profile is no profile for the score request.
  if (c.bytes.empty()) {
    EXPECT_FALSE(profile::ReadFields(path));
  } else {
    EXPECT_EQ(profile::ReadFields(path), c.fields);
  }
}

// The name generator puts each case's name into its test name; gtest needs these unique and made
// only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Profiles, ProfileReadersTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

using ProfileFileTest = testing_support::SimPlatformTest;

// Every reader of the profile, as the game and the configuration tool call them.
bool AnyReaderAccepts(const std::string& path) {
  // True if any reader returns a value, so EXPECT_FALSE on it requires all four to refuse.
  return profile::ReadNames(path) || profile::ReadLogin(path) || profile::ReadFields(path) ||
         profile::ReadWholeFile(path);
}

TEST_F(ProfileFileTest, MissingFileOrAFolderInItsPlaceCannotBeRead) {
  const std::string missing = (gameDir / "config.dat").string();
  EXPECT_FALSE(AnyReaderAccepts(missing));
  // The same path now names a directory, which every reader must reject too.
  std::filesystem::create_directory(missing);
  EXPECT_FALSE(AnyReaderAccepts(missing));
}

TEST_F(ProfileFileTest, NamedPipeInItsPlaceIsRefusedWithoutWaitingForAWriter) {
  const std::string path = (gameDir / "config.dat").string();
  // The mode only needs to let the owner read and write; what matters is that the path is a FIFO.
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  // Opening a pipe nobody writes to would block this thread for good.
  EXPECT_FALSE(AnyReaderAccepts(path));
}

TEST_F(ProfileFileTest, FileLongerThanTheLimitIsRefusedByEveryReader) {
  const std::string path = (gameDir / "config.dat").string();
  const std::string head = "Ann\nLee\nmail\n";
  // Exactly kReadLimit bytes, the largest file still read, whose login is all the x padding.
  const std::string atLimit = head + std::string(profile::kReadLimit - head.size(), 'x');
  WriteBytes("config.dat", std::vector<uint8_t>(atLimit.begin(), atLimit.end()));
  ASSERT_EQ(profile::ReadLogin(path), std::string(profile::kReadLimit - head.size(), 'x'));
  ASSERT_TRUE(profile::ReadNames(path));

  // A sparse terabyte would need a terabyte of memory if read whole.
  for (const uint64_t length : {uint64_t(profile::kReadLimit) + 1, uint64_t(1) << 40}) {
    // The first length is one byte over the limit; both keep the same first kReadLimit bytes, so
    // only the size can cause the refusal.
    std::filesystem::resize_file(path, length);
    EXPECT_FALSE(AnyReaderAccepts(path)) << length;
  }
}

}  // namespace
