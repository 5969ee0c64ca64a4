/*
 * Checks the configuration tool's profile form against a simulated game folder, given as gameDir
 * and ctx by the SimPlatformTest fixture. SaveProfile checks the four boxes in order, then either
 * writes "config.dat" as four trimmed fields separated by line feeds or returns a refusal and
 * leaves the folder as it was. FillBoxes reads that file back into boxes by its own, looser rules.
 * LoginBoxInsertion filters what is typed into the login box, and ToolFolder finds the running
 * program's folder. Tables of cases drive shared test bodies, so a new rule needs only a new row.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "courtwisecfg/profile_form.h"
#include "tests/support/sim_platform.h"

namespace {

using cfg::Boxes;

// All seven login faults share this one refusal: empty, blank, capitals, hyphen, inner blank,
// accent and line feed. Only a login that is too long gets its own message.
constexpr const char* kLoginRefused =
    "You must tape your login by using numbers or letters only\n"
    "Please note, this field can't be blank.";
// This content differs from every written case, so a replaced profile can be told apart from one
// left untouched.
constexpr const char* kOldProfile = "Old\nName\nold@example.org\nold1";

// 99 bytes is the longest field that is accepted and 100 bytes the shortest that is refused.
const std::string k99 = std::string(99, 'x');
const std::string k100 = std::string(100, 'x');

std::string Repeat(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

// Each repetition adds two bytes, so the string is 50 + 25 × 2 = 100 bytes.
const std::string kFiftyXAndTwentyFiveAccents = std::string(50, 'x') + Repeat("\xC3\xA9", 25);

// An empty refusal means the save must succeed and the file must hold exactly the bytes in
// written.
struct SaveCase {
  const char* name;
  Boxes boxes;
  // Empty when the profile is written.
  std::string refusal;
  std::string written;
};

// Prints only the case name, so a failure names its row instead of dumping every field.
void PrintTo(const SaveCase& c, std::ostream* os) {
  *os << c.name;
}

// The refusal rows fix the order of the checks: first name, last name, e-mail, then login. Only
// the first failing field is reported, as "LaterFieldsWaitForTheFirst" shows. Outer blanks,
// including a trailing "\r\n", are trimmed before the checks, but a line break inside a field is
// refused.
const SaveCase kSaveCases[] = {
    {"Plain", {"Ann", "Lee", "ann@example.org", "ann7"}, "", "Ann\nLee\nann@example.org\nann7"},
    {"OuterBlanksAreTrimmed",
     {"  Ann\t", "\tLee ", " ann@example.org  ", "  ann7 "},
     "",
     "Ann\nLee\nann@example.org\nann7"},
    {"OneCharacterFields", {"A", "L", "e", "a"}, "", "A\nL\ne\na"},
    {"InnerBlanksOfNamesStay",
     {"Ann Marie", "van Lee", "a b", "ann7"},
     "",
     "Ann Marie\nvan Lee\na b\nann7"},
    {"SixCharacterLogin", {"Ann", "Lee", "e", "abc123"}, "", "Ann\nLee\ne\nabc123"},
    {"NinetyNineByteFields", {k99, k99, k99, "ann7"}, "", k99 + "\n" + k99 + "\n" + k99 + "\nann7"},
    {"TrailingLineFeedIsTrimmed", {"Ann\n", "Lee\r\n", "e", "ann7\n"}, "", "Ann\nLee\ne\nann7"},
    {"Utf8Names",
     {"Zoë", "Müller", "z@example.org", "zoe"},
     "",
     "Zo\xC3\xAB\nM\xC3\xBCller\nz@example.org\nzoe"},

    {"FirstNameEmpty", {"", "Lee", "e", "ann7"}, "You forgot to tape your first name", ""},
    {"FirstNameBlank", {" \t ", "Lee", "e", "ann7"}, "You forgot to tape your first name", ""},
    {"LastNameEmpty", {"Ann", "", "e", "ann7"}, "You forgot to tape your last name", ""},
    {"LastNameBlank", {"Ann", "   ", "e", "ann7"}, "You forgot to tape your last name", ""},
    {"EmailEmpty", {"Ann", "Lee", "", "ann7"}, "You forgot to tape your e-mail", ""},
    {"EmailBlank", {"Ann", "Lee", "\t", "ann7"}, "You forgot to tape your e-mail", ""},
    {"LoginEmpty", {"Ann", "Lee", "e", ""}, kLoginRefused, ""},
    {"LoginBlank", {"Ann", "Lee", "e", "   "}, kLoginRefused, ""},
    {"EverythingEmptyNamesTheFirstName",
     {"", "", "", ""},
     "You forgot to tape your first name",
     ""},
    {"LaterFieldsWaitForTheFirst",
     {"Ann", "", "", "bad-login"},
     "You forgot to tape your last name",
     ""},
    {"LoginWithCapitals", {"Ann", "Lee", "e", "Ann7"}, kLoginRefused, ""},
    {"LoginWithHyphen", {"Ann", "Lee", "e", "an-7"}, kLoginRefused, ""},
    {"LoginWithInnerBlank", {"Ann", "Lee", "e", "an 7"}, kLoginRefused, ""},
    {"LoginWithAccent", {"Ann", "Lee", "e", "\xC3\xA9t\xC3\xA9"}, kLoginRefused, ""},
    {"LoginOfSevenCharacters",
     {"Ann", "Lee", "e", "abcdefg"},
     "Your login can't have more than 6 characters",
     ""},
    {"FirstNameOf100Bytes",
     {k100, "Lee", "e", "ann7"},
     "Your first name is too long (at most 99 bytes)",
     ""},
    {"LastNameOf100Bytes",
     {"Ann", k100, "e", "ann7"},
     "Your last name is too long (at most 99 bytes)",
     ""},
    {"EmailOf100Bytes",
     {"Ann", "Lee", k100, "ann7"},
     "Your e-mail is too long (at most 99 bytes)",
     ""},
    {"MultiByteCharactersCountAsBytes",  // 75 characters in 100 bytes
     {kFiftyXAndTwentyFiveAccents, "Lee", "e", "ann7"},
     "Your first name is too long (at most 99 bytes)",
     ""},
    {"LineFeedInFirstName",
     {"An\nn", "Lee", "e", "ann7"},
     "Your first name can't contain a line break",
     ""},
    {"LineFeedInLastName",
     {"Ann", "L\nee", "e", "ann7"},
     "Your last name can't contain a line break",
     ""},
    {"CarriageReturnInEmail",
     {"Ann", "Lee", "a\rb", "ann7"},
     "Your e-mail can't contain a line break",
     ""},
    {"LineFeedInLogin", {"Ann", "Lee", "e", "an\n7"}, kLoginRefused, ""},
};

// Reads in binary, so line feeds and carriage returns are compared byte for byte.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class SaveProfileTest : public testing_support::SimPlatformTest,
                        public ::testing::WithParamInterface<SaveCase> {
 protected:
  std::filesystem::path ProfilePath() const { return gameDir / "config.dat"; }
  // Only the profile, never a left-over temporary file.
  size_t FilesInFolder() const {
    // Counts every entry in the folder, files and subfolders alike.
    return size_t(std::distance(std::filesystem::directory_iterator(gameDir), {}));
  }
};

// A success must leave exactly the profile in the folder. A refusal must leave the folder empty,
// with neither a profile nor a temporary file.
TEST_P(SaveProfileTest, WritesExactlyTheCheckedFieldsOrNothing) {
  const SaveCase& c = GetParam();
  const cfg::SaveOutcome outcome = cfg::SaveProfile(c.boxes, ctx->BasePath);
  if (c.refusal.empty()) {
    EXPECT_TRUE(outcome.saved);
    EXPECT_EQ(outcome.message.text, "Your data was saved successfully");
    EXPECT_EQ(outcome.message.caption, "All right!");
    EXPECT_EQ(ReadFile(ProfilePath()), c.written);
    EXPECT_EQ(FilesInFolder(), 1u);
  } else {
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(outcome.message.text, c.refusal);
    EXPECT_EQ(outcome.message.caption, "Error!");
    EXPECT_EQ(FilesInFolder(), 0u);
  }
}

// With an old profile already present, a refusal keeps its bytes and a success replaces them. The
// count of one shows that no temporary file is left beside it in either case.
TEST_P(SaveProfileTest, ReplacesAnExistingProfileOnlyWhenSaved) {
  const SaveCase& c = GetParam();
  WriteFile(ProfilePath(), kOldProfile);
  const cfg::SaveOutcome outcome = cfg::SaveProfile(c.boxes, ctx->BasePath);
  EXPECT_EQ(outcome.saved, c.refusal.empty());
  EXPECT_EQ(ReadFile(ProfilePath()), c.refusal.empty() ? c.written : kOldProfile);
  EXPECT_EQ(FilesInFolder(), 1u);
}

// Each case's name becomes its test name, so the names must be unique and usable as identifiers.
INSTANTIATE_TEST_SUITE_P(Entries, SaveProfileTest, ::testing::ValuesIn(kSaveCases),
                         [](const auto& info) { return std::string(info.param.name); });

using SaveProfileFileTest = testing_support::SimPlatformTest;

const Boxes kGoodBoxes = {"Ann", "Lee", "ann@example.org", "ann7"};

TEST_F(SaveProfileFileTest, MissingFolderGivesTheCreateMessage) {
  // The folder ending in "missing/" doesn't exist, and the save reports the same message as any
  // other failure to write.
  const cfg::SaveOutcome outcome = cfg::SaveProfile(kGoodBoxes, ctx->BasePath + "missing/");
  EXPECT_FALSE(outcome.saved);
  EXPECT_EQ(outcome.message.text, "Can't create file for data");
  EXPECT_EQ(outcome.message.caption, "Error!");
}

TEST_F(SaveProfileFileTest, ProfileThatCannotBeReplacedLeavesNoTemporaryFileBehind) {
  // A folder named like the profile makes the replacement fail. The folder must survive and be the
  // only entry.
  std::filesystem::create_directory(gameDir / "config.dat");
  const cfg::SaveOutcome outcome = cfg::SaveProfile(kGoodBoxes, ctx->BasePath);
  EXPECT_FALSE(outcome.saved);
  EXPECT_EQ(outcome.message.text, "Can't create file for data");
  EXPECT_TRUE(std::filesystem::is_directory(gameDir / "config.dat"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(gameDir), {}), 1);
}

TEST_F(SaveProfileFileTest, ReplacedProfileKeepsItsPermissions) {
  WriteFile(gameDir / "config.dat", kOldProfile);
  // A mode other than the default 0644, so the test can tell kept permissions from permissions
  // made new.
  ASSERT_EQ(chmod((gameDir / "config.dat").c_str(), 0640), 0);
  ASSERT_TRUE(cfg::SaveProfile(kGoodBoxes, ctx->BasePath).saved);
  struct stat info {};
  ASSERT_EQ(stat((gameDir / "config.dat").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(SaveProfileFileTest, NewProfileIsReadableLikeAnyNewFile) {
  // With umask 022, a file created with the usual 0666 gets 0666 & ~022 = 0644.
  const mode_t mask = umask(022);
  ASSERT_TRUE(cfg::SaveProfile(kGoodBoxes, ctx->BasePath).saved);
  umask(mask);
  struct stat info {};
  ASSERT_EQ(stat((gameDir / "config.dat").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

struct FillCase {
  const char* name;
  std::string bytes;
  Boxes shown;
};

void PrintTo(const FillCase& c, std::ostream* os) {
  *os << c.name;
}

// FillBoxes splits the text at line feeds, and the last piece always goes to the login box. With
// "Ann\nLee" the first name is "Ann", the login is "Lee", and the last name and e-mail stay empty.
// Names and the e-mail are shown only with at least two characters, the login only with at least
// three. Carriage returns and a trailing line feed stay as they are.
const FillCase kFillCases[] = {
    {"WrittenByTheTool",
     "Ann\nLee\nann@example.org\nann7",
     {"Ann", "Lee", "ann@example.org", "ann7"}},
    {"OneCharacterFieldsAreShownEmpty", "a\nb\nc\nd", {"", "", "", ""}},
    {"TwoCharacterFieldsAreShown", "Ab\nCd\nEf\nabc", {"Ab", "Cd", "Ef", "abc"}},
    {"TwoCharacterLoginIsShownEmpty", "Ann\nLee\nmail\nab", {"Ann", "Lee", "mail", ""}},
    {"NoLineFeedGoesToTheLoginBox", "annlee", {"", "", "", "annlee"}},
    {"ShortTextWithoutLineFeed", "ab", {"", "", "", ""}},
    {"MissingLineFeedsLeaveBoxesEmpty", "Ann\nLee", {"Ann", "", "", "Lee"}},
    {"EmptyFieldsAreSkipped", "\nLee\n\nann7", {"", "Lee", "", "ann7"}},
    {"TrailingLineFeedStaysInTheLogin", "Ann\nLee\nmail\nann7\n", {"Ann", "Lee", "mail", "ann7\n"}},
    {"CarriageReturnsAreShown", "Ann\r\nLee\r\nmail\r\nann7", {"Ann\r", "Lee\r", "mail\r", "ann7"}},
    {"LongLoginIsShownWhole", "Ann\nLee\nmail\nabcdefghij", {"Ann", "Lee", "mail", "abcdefghij"}},
    {"EmptyFile", "", {"", "", "", ""}},
};

class FillBoxesTest : public testing_support::SimPlatformTest,
                      public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillBoxesTest, ShowsWhatTheProfileHolds) {
  const FillCase& c = GetParam();
  // The raw bytes are written directly, not through SaveProfile, so files that SaveProfile would
  // refuse can be read too.
  WriteFile(gameDir / "config.dat", c.bytes);
  const Boxes shown = cfg::FillBoxes(ctx->BasePath);
  EXPECT_EQ(shown.firstName, c.shown.firstName);
  EXPECT_EQ(shown.lastName, c.shown.lastName);
  EXPECT_EQ(shown.email, c.shown.email);
  EXPECT_EQ(shown.login, c.shown.login);
}

INSTANTIATE_TEST_SUITE_P(Profiles, FillBoxesTest, ::testing::ValuesIn(kFillCases),
                         [](const auto& info) { return std::string(info.param.name); });

using FillBoxesFileTest = testing_support::SimPlatformTest;

TEST_F(FillBoxesFileTest, MissingProfileLeavesEveryBoxEmpty) {
  const Boxes shown = cfg::FillBoxes(ctx->BasePath);
  // Joining the four boxes checks that every one is empty in a single comparison.
  EXPECT_EQ(shown.firstName + shown.lastName + shown.email + shown.login, "");
}

TEST_F(FillBoxesFileTest, SavedProfileIsShownAsTyped) {
  // The blanks are trimmed when the profile is saved, so they can't come back when it is read.
  ASSERT_TRUE(cfg::SaveProfile({" Ann ", "Lee", "ann@example.org", "ann7 "}, ctx->BasePath).saved);
  const Boxes shown = cfg::FillBoxes(ctx->BasePath);
  EXPECT_EQ(shown.firstName, "Ann");
  EXPECT_EQ(shown.lastName, "Lee");
  EXPECT_EQ(shown.email, "ann@example.org");
  EXPECT_EQ(shown.login, "ann7");
}

// held is the number of characters already in the box, typed is the text inserted, and kept is
// what the box accepts.
struct InsertionCase {
  size_t held;
  std::string typed;
  std::string kept;
};

// Characters are counted, not bytes. With 4 held, "XYZ" keeps only "xy", which brings the box to
// six. With 6 held, nothing more is kept.
TEST(LoginBoxInsertionTest, LowerCasesAndStopsAtSixCharacters) {
  const InsertionCase cases[] = {
      {0, "ann7", "ann7"},
      {0, "ANN7", "ann7"},
      {0, "A-B c", "a-b c"},  // the box turns case only; the checks refuse the rest
      {0, "ABCDEFGH", "abcdef"},
      {4, "XYZ", "xy"},
      {5, "a", "a"},
      {6, "a", ""},
      {5,
       "\xC3\xA9"
       "a",
       "\xC3\xA9"},                 // a two-byte character is one character
      {0, "\xC3\x89", "\xC3\x89"},  // only ASCII capitals are turned
  };
  for (const InsertionCase& c : cases) {
    EXPECT_EQ(cfg::LoginBoxInsertion(c.held, c.typed), c.kept) << c.held << " + " << c.typed;
  }
}

TEST(ToolFolderTest, IsTheFolderOfTheRunningProgram) {
  const std::optional<std::string> folder = cfg::ToolFolder();
  ASSERT_TRUE(folder);
  EXPECT_EQ(folder->back(), '/');
  // The test binary "cfg_tests" lies in the folder returned, which ends in a slash so a file name
  // can be appended directly.
  EXPECT_TRUE(std::filesystem::exists(*folder + "cfg_tests"));
}

}  // namespace
