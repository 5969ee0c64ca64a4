/*
 * Tests the settings file. ParseSettings turns key = value text into a Settings and keeps the
 * default, or the last good value, whenever a line or value is malformed. ReadSettings loads the
 * file from the game folder into the game context and falls back to the defaults when it cannot
 * read the file. The parse cases run as one parameterised suite named after each ParseCase, and
 * the ReadSettings tests use a simulated platform with its own game folder. Further suites check
 * the shipped template, the CMake step that writes it only when no file exists, and that startup
 * reads the file after the player's profile.
 */
#include "game/shell/settings.h"

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/shell/game_harness.h"
#include "tests/support/sim_platform.h"

namespace {

// The login passed to ParseSettings; the tests expect it as the default identifier.
constexpr const char* kLogin = "ann7";

struct ParseCase {
  const char* name;
  std::string text;
  Settings expected;
};

// Lets GoogleTest print a failing case by its name instead of its raw fields.
void PrintTo(const ParseCase& c, std::ostream* os) {
  *os << c.name;
}

// Arguments go in field order: server, identifier, user id, link address. WindowScale keeps its
// default, which the cases require to equal the parser's auto value of 0.
Settings With(std::string server, std::string identifier, std::string userId, std::string link) {
  return Settings{std::move(server), std::move(identifier), std::move(userId), std::move(link)};
}

const std::string kDefaultServer = kDefaultServerAddress;

// Expected result for the window_scale cases: default server and identifier, with only the scale
// set, and 0 standing for auto.
Settings WithScale(int scale) {
  Settings settings = With(kDefaultServer, kLogin, "", "");
  settings.WindowScale = scale;
  return settings;
}

class ParseSettingsTest : public ::testing::TestWithParam<ParseCase> {};

// Each field is compared on its own so a failure names the field that differs.
TEST_P(ParseSettingsTest, GivesEachKeyItsValueOrItsDefault) {
  const Settings got = ParseSettings(GetParam().text, kLogin);
  const Settings& want = GetParam().expected;
  EXPECT_EQ(got.ServerAddress, want.ServerAddress);
  EXPECT_EQ(got.PlayerIdentifier, want.PlayerIdentifier);
  EXPECT_EQ(got.PlayerUserId, want.PlayerUserId);
  EXPECT_EQ(got.LinkAddress, want.LinkAddress);
  EXPECT_EQ(got.WindowScale, want.WindowScale);
}

// Each text is parsed alone with kLogin. Keys are case-sensitive, and values are trimmed of
// blanks, tabs and carriage returns. A bad value leaves the earlier good one in place and a later
// good one replaces it. The server must be plain http with a host and no path, user or empty port,
// and trailing slashes are dropped. The nul case passes length 14 so the byte after "1" stays in
// the string. An empty link_address is accepted and clears 10.0.0.9.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseSettingsTest,
    ::testing::Values(
        ParseCase{"empty", "", With(kDefaultServer, kLogin, "", "")},
        ParseCase{"all_keys",
                  "server = http://lobby.example.org:8080\nidentifier = bob\nuser_id = 42\n"
                  "link_address = 127.0.0.2\n",
                  With("http://lobby.example.org:8080", "bob", "42", "127.0.0.2")},
        ParseCase{"blanks_tabs_and_carriage_returns",
                  "  server\t=\thttp://h.example  \r\n\tidentifier=  bo b \r\n",
                  With("http://h.example", "bo b", "", "")},
        ParseCase{"comments_and_lines_without_equals",
                  "# server = http://x\nidentifier bob\n#identifier = eve\nnonsense\n",
                  With(kDefaultServer, kLogin, "", "")},
        ParseCase{"unknown_keys_ignored", "colour = blue\nSERVER = http://x\n",
                  With(kDefaultServer, kLogin, "", "")},
        ParseCase{"trailing_slash_dropped", "server = http://10.0.0.1:8750//\n",
                  With("http://10.0.0.1:8750", kLogin, "", "")},
        ParseCase{
            "server_of_another_scheme_or_with_a_path_keeps_default",
            "server = ftp://x\nserver = https://x\nserver = http://x/other?y=1\nserver = http://\n"
            "server = http://user@host\nserver = http://x:\n",
            With(kDefaultServer, kLogin, "", "")},
        ParseCase{"an_odd_value_keeps_the_good_one_before_it",
                  "server = http://good:1\nserver = file:///etc/passwd\n",
                  With("http://good:1", kLogin, "", "")},
        ParseCase{"later_good_value_wins", "identifier = a\nidentifier = b\n",
                  With(kDefaultServer, "b", "", "")},
        ParseCase{"empty_identifier_is_allowed", "identifier =\n",
                  With(kDefaultServer, "", "", "")},
        ParseCase{"control_bytes_keep_default",
                  std::string("identifier = a\x01z\nuser_id = 9\x7f\n"),
                  With(kDefaultServer, kLogin, "", "")},
        ParseCase{"nul_byte_keeps_default", std::string("user_id = 1\0002\n", 14),
                  With(kDefaultServer, kLogin, "", "")},
        ParseCase{"too_long_value_keeps_default",
                  "identifier = " + std::string(kLongestSettingValue + 1, 'x') + "\n",
                  With(kDefaultServer, kLogin, "", "")},
        ParseCase{"link_address_must_be_dotted_ipv4",
                  "link_address = 256.0.0.1\nlink_address = 1.2.3\nlink_address = 1.2.3.4.5\n"
                  "link_address = localhost\nlink_address = 1..2.3\nlink_address = 1.2.3.-4\n",
                  With(kDefaultServer, kLogin, "", "")},
        ParseCase{"link_address_empty_means_all", "link_address = 10.0.0.9\nlink_address =\n",
                  With(kDefaultServer, kLogin, "", "")},
        ParseCase{"no_final_line_feed", "user_id = 7", With(kDefaultServer, kLogin, "7", "")},
        ParseCase{"utf8_names_kept", "identifier = Zoë\n", With(kDefaultServer, "Zoë", "", "")},
        ParseCase{"window_scale_whole_factor", "window_scale = 4\n", WithScale(4)},
        ParseCase{"window_scale_auto_after_a_factor", "window_scale = 2\nwindow_scale = auto\n",
                  WithScale(0)},
        ParseCase{"window_scale_from_1_to_20", "window_scale = 1\nwindow_scale = 20\n",
                  WithScale(20)},
        ParseCase{"window_scale_odd_values_keep_the_good_one",
                  "window_scale = 3\nwindow_scale = 0\nwindow_scale = 21\nwindow_scale = -2\n"
                  "window_scale = 2.5\nwindow_scale = two\nwindow_scale = 2x\nwindow_scale =\n"
                  "window_scale = AUTO\nwindow_scale = 99999999999\n",
                  WithScale(3)}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// Each test gets a simulated platform whose gameDir holds the settings file; SetUp gives the
// context a login so the identifier default can be checked.
class ReadSettingsTest : public testing_support::SimPlatformTest {
 protected:
  void SetUp() override { ctx->PlayerLogin = kLogin; }
  std::filesystem::path SettingsPath() const { return gameDir / kSettingsFileName; }
  void WriteSettings(const std::string& text) {
    // Binary mode writes the text byte for byte, carriage returns and all.
    std::ofstream(SettingsPath(), std::ios::binary) << text;
  }
  void ExpectDefaults() {
    EXPECT_EQ(ctx->ServerAddress, kDefaultServer);
    EXPECT_EQ(ctx->PlayerIdentifier, kLogin);
    EXPECT_EQ(ctx->PlayerUserId, "");
    EXPECT_EQ(ctx->LinkAddress, "");
  }
};

TEST_F(ReadSettingsTest, AMissingFileGivesTheDefaults) {
  // A stale value must be overwritten, so a missing file resets the fields to their defaults
  // instead of leaving them as they were.
  ctx->ServerAddress = "stale";
  ReadSettings(*ctx);
  ExpectDefaults();
}

TEST_F(ReadSettingsTest, TheFileFillsTheContext) {
  WriteSettings("server = http://192.0.2.1:9000\nuser_id = u1\nlink_address = 127.0.0.3\n");
  ReadSettings(*ctx);
  EXPECT_EQ(ctx->ServerAddress, "http://192.0.2.1:9000");
  // The file has no identifier line, so the login set in SetUp remains the identifier.
  EXPECT_EQ(ctx->PlayerIdentifier, kLogin);
  EXPECT_EQ(ctx->PlayerUserId, "u1");
  EXPECT_EQ(ctx->LinkAddress, "127.0.0.3");
}

TEST_F(ReadSettingsTest, AFolderOrAPipeInItsPlaceGivesTheDefaultsWithoutBlocking) {
  // A directory with the settings file's name must count as no file.
  std::filesystem::create_directory(SettingsPath());
  ReadSettings(*ctx);
  ExpectDefaults();
  std::filesystem::remove(SettingsPath());
  ASSERT_EQ(::mkfifo(SettingsPath().c_str(), 0600), 0);
  ReadSettings(*ctx);  // a pipe with no writer would block an ordinary open
  ExpectDefaults();
}

TEST_F(ReadSettingsTest, AnUnreadableFileGivesTheDefaults) {
  WriteSettings("user_id = 5\n");
  // With every permission removed, opening fails for an ordinary user.
  std::filesystem::permissions(SettingsPath(), std::filesystem::perms::none);
  ReadSettings(*ctx);
  // root reads it anyway; either way nothing but its own value changes
  EXPECT_EQ(ctx->ServerAddress, kDefaultServer);
  EXPECT_TRUE(ctx->PlayerUserId.empty() || ctx->PlayerUserId == "5");
}

TEST_F(ReadSettingsTest, OnlyTheBoundIsReadAndALineItCutsIsDropped) {
  std::string text = "user_id = early\n";
  // The first line is 16 bytes, and the padding adds kSettingsReadLimit - 26 '#' and a line feed,
  // so the identifier line starts at kSettingsReadLimit - 9. Its 30 bytes cross the bound, so it
  // is dropped, and the server line after it is never read.
  text += std::string(kSettingsReadLimit - text.size() - 10, '#') + "\n";
  text += "identifier = cut_by_the_bound\n";  // crosses the bound
  text += "server = http://after.bound\n";
  WriteSettings(text);
  ReadSettings(*ctx);
  EXPECT_EQ(ctx->PlayerUserId, "early");
  EXPECT_EQ(ctx->PlayerIdentifier, kLogin);
  EXPECT_EQ(ctx->ServerAddress, kDefaultServer);
}

TEST_F(ReadSettingsTest, BinaryGarbageGivesTheDefaults) {
  std::vector<uint8_t> bytes(4096);
  // Because 131 is odd, every 256 consecutive indices give each byte value once, so the file holds
  // nul, control and non-ASCII bytes.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 131 + 7);
  std::ofstream(SettingsPath(), std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  ReadSettings(*ctx);
  ExpectDefaults();
}

// The file the build puts into the game folder says the defaults, all commented.
TEST(ShippedSettingsFile, HoldsOnlyCommentsAndGivesTheDefaults) {
  // Opens the shipped template by the path given in COURTWISE_SETTINGS_TEMPLATE.
  std::ifstream file(COURTWISE_SETTINGS_TEMPLATE, std::ios::binary);
  ASSERT_TRUE(file.is_open());
  std::stringstream text;
  text << file.rdbuf();
  const Settings settings = ParseSettings(text.str(), kLogin);
  EXPECT_EQ(settings.ServerAddress, kDefaultServer);
  EXPECT_EQ(settings.PlayerIdentifier, kLogin);
  EXPECT_EQ(settings.WindowScale, 0);
  // Each key must appear as a commented "# key =" line, so every setting can be found and
  // uncommented.
  for (const char* key : {"server", "identifier", "user_id", "link_address", "window_scale"})
    EXPECT_NE(text.str().find(std::string("# ") + key + " ="), std::string::npos) << key;
  // uncommented, the shown server value is the default one
  EXPECT_EQ(ParseSettings("server = http://127.0.0.1:8750", kLogin).ServerAddress, kDefaultServer);
  // The template's shown scale, auto, parses to 0 just like the default.
  EXPECT_EQ(ParseSettings("window_scale = auto", kLogin).WindowScale, 0);
}

class SettingsFileStepTest : public testing_support::SimPlatformTest {
 protected:
  // Runs cmake in script mode on the write-if-missing script, from the template to the settings
  // path in gameDir, with output discarded; system's status is 0 when the step succeeds.
  int RunStep() {
    const std::string command = std::string(COURTWISE_CMAKE_COMMAND) +
                                " -DSOURCE=" + COURTWISE_SETTINGS_TEMPLATE +
                                " -DDESTINATION=" + (gameDir / kSettingsFileName).string() +
                                " -P " + COURTWISE_WRITE_IF_MISSING + " >/dev/null";
    return std::system(command.c_str());
  }
  std::string Written() {
    std::stringstream text;
    text << std::ifstream(gameDir / kSettingsFileName, std::ios::binary).rdbuf();
    return text.str();
  }
};

TEST_F(SettingsFileStepTest, TheBuildWritesAMissingFileAndNeverOverwritesThePlayers) {
  ASSERT_EQ(RunStep(), 0);
  EXPECT_NE(Written().find("# server = http://127.0.0.1:8750"), std::string::npos);
  // The player's own file replaces the template, and the second run must leave it unchanged byte
  // for byte.
  std::ofstream(gameDir / kSettingsFileName, std::ios::binary) << "server = http://mine:1\n";
  ASSERT_EQ(RunStep(), 0);
  EXPECT_EQ(Written(), "server = http://mine:1\n");
}

class SettingsAtStartupTest : public testing_support::GameHarness {};

// The file sets no identifier, so the identifier comes from the harness profile's login; that only
// holds if the file is read after the profile.
TEST_F(SettingsAtStartupTest, StartupReadsTheFileAfterTheProfile) {
  std::ofstream(gameDir / kSettingsFileName, std::ios::binary)
      << "link_address = 127.0.0.2\nuser_id = 12\n";
  ASSERT_NO_FATAL_FAILURE(StartGame());
  EXPECT_EQ(ctx->PlayerIdentifier, "ann7");  // the harness profile's login
  EXPECT_EQ(ctx->PlayerUserId, "12");
  EXPECT_EQ(ctx->LinkAddress, "127.0.0.2");
  EXPECT_EQ(ctx->ServerAddress, kDefaultServer);
  EXPECT_EQ(window.RequestedScale(), 0) << "without the key, as large as suits the display";
}

TEST_F(SettingsAtStartupTest, TheWindowIsShownAtThePlayersScale) {
  std::ofstream(gameDir / kSettingsFileName, std::ios::binary) << "window_scale = 2\n";
  ASSERT_NO_FATAL_FAILURE(StartGame());
  // The requested scale reaches the window while the client rect stays at the game's own 215 by
  // 228.
  EXPECT_EQ(window.RequestedScale(), 2);
  EXPECT_TRUE(window.IsShown());
  EXPECT_EQ(window.ClientRect().right, 215) << "the game keeps its own pixels";
}

}  // namespace
