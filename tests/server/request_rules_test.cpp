/*
 * Tests the server's request checks. ParseQuery percent-decodes a query string into a map of keys
 * to values, optionally trimming blanks, and refuses malformed input with nullopt. The field
 * checks are HasExactlyKeys, IsLogin, IsName, ParseScore and ParseLevel. The ParseQuery cases form
 * a parameterised table of raw input, trim flag and expected result. Each case's name becomes its
 * test name.
 */
#include "server/request_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace courtwise_server {
namespace {

struct QueryCase {
  const char* name;
  std::string raw;
  bool trim;
  std::optional<QueryValues> expected;
};

// Google Test finds this overload by argument-dependent lookup and prints only the case name for a
// parameter. The raw input is added to failures by the assertion message below.
void PrintTo(const QueryCase& c, std::ostream* out) {
  *out << c.name;
}

class ParseQueryTest : public testing::TestWithParam<QueryCase> {};

TEST_P(ParseQueryTest, DecodesOrRefuses) {
  const QueryCase& c = GetParam();
  // Comparing optionals means a refusal must be nullopt and an accepted query must decode to
  // exactly the expected map.
  EXPECT_EQ(ParseQuery(c.raw, c.trim), c.expected) << c.raw;
}

// The name generator turns each case name into a test name, so names must be unique and limited to
// letters, digits and underscores. Worked case: "n=J%C3%BCrg+%26%23" decodes %C3%BC to the two
// UTF-8 bytes of ü, "+" to a space, %26 to "&" and %23 to "#". A duplicate key is refused even
// when it appears only after trimming. too_long is kMaxQueryLength plus the two bytes of "a=".
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseQueryTest,
    testing::Values(
        QueryCase{"plain", "login=abc&x=1", false, QueryValues{{"login", "abc"}, {"x", "1"}}},
        QueryCase{"percent_and_plus", "n=J%C3%BCrg+%26%23", false, QueryValues{{"n", "Jürg &#"}}},
        // The lobby announcement's template puts blanks around its keys.
        QueryCase{
            "blanks_trimmed", "login=abc%20&%20user_id=%20&f_name=Ann%20&l_name=Lee", true,
            QueryValues{{"login", "abc"}, {"user_id", ""}, {"f_name", "Ann"}, {"l_name", "Lee"}}},
        QueryCase{"blanks_kept", "login=abc%20", false, QueryValues{{"login", "abc "}}},
        QueryCase{"empty_pairs_skipped", "&a=1&&", false, QueryValues{{"a", "1"}}},
        QueryCase{"key_without_value", "a", false, QueryValues{{"a", ""}}},
        QueryCase{"empty", "", false, QueryValues{}},
        QueryCase{"duplicate_key", "a=1&a=2", false, std::nullopt},
        QueryCase{"duplicate_after_trim", "a=1&%20a=2", true, std::nullopt},
        QueryCase{"percent_at_end", "a=1%", false, std::nullopt},
        QueryCase{"percent_one_digit", "a=%4", false, std::nullopt},
        QueryCase{"percent_not_hex", "a=%G1", false, std::nullopt},
        QueryCase{"percent_in_key", "a%zz=1", false, std::nullopt},
        QueryCase{"nul_byte", "a=x%00y", false, std::nullopt},
        QueryCase{"not_utf8", "a=%FF", false, std::nullopt},
        QueryCase{"overlong_utf8", "a=%C0%AF", false, std::nullopt},
        QueryCase{"surrogate_utf8", "a=%ED%A0%80", false, std::nullopt},
        QueryCase{"cut_utf8", "a=%C3", false, std::nullopt},
        QueryCase{"raw_high_byte", std::string("a=\xFF"), false, std::nullopt},
        QueryCase{"too_long", "a=" + std::string(kMaxQueryLength, 'x'), false, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Key sets must match exactly. A missing key, an extra key or one different key each fail.
TEST(RequestRules, ExactKeysMeansNoMoreAndNoFewer) {
  const QueryValues two{{"login", "a"}, {"login2", "b"}};
  EXPECT_TRUE(HasExactlyKeys(two, {"login", "login2"}));
  EXPECT_FALSE(HasExactlyKeys(two, {"login"}));
  EXPECT_FALSE(HasExactlyKeys(two, {"login", "login2", "x"}));
  EXPECT_FALSE(HasExactlyKeys(two, {"login", "login3"}));
}

TEST(RequestRules, Logins) {
  // Logins are one to six characters of lowercase letters or digits.
  for (const char* good : {"a", "abc123", "zzzzzz", "000000"}) EXPECT_TRUE(IsLogin(good)) << good;
  // Refused: empty, seven characters, uppercase, a blank, punctuation and non-ASCII.
  for (const char* bad : {"", "abcdefg", "Abc", "ab c", "ab-c", "a'--", "é"}) {
    EXPECT_FALSE(IsLogin(bad)) << bad;
  }
}

TEST(RequestRules, Names) {
  // Names may be empty or up to 99 bytes. Text that looks like SQL or HTML passes, because only
  // characters and length are checked.
  for (const std::string& good :
       {std::string(), std::string("Jürgen O'Neil"), std::string(99, 'x'),
        std::string("Robert'); DROP TABLE scores;--"), std::string("<b>&amp;")}) {
    EXPECT_TRUE(IsName(good)) << good;
  }
  // Refused: 100 bytes; "|" and "^", the lobby list's separators; control characters including DEL
  // and NUL; and invalid UTF-8. The three-argument string constructor is needed to keep the
  // embedded NUL.
  for (const std::string& bad : {std::string(100, 'x'), std::string("a|b"), std::string("a^b"),
                                 std::string("a\nb"), std::string("a\tb"), std::string("a\x7f"),
                                 std::string("a\0b", 3), std::string("\xC3\x28")}) {
    EXPECT_FALSE(IsName(bad)) << bad;
  }
}

TEST(RequestRules, ScoresAreUnsigned32BitDecimals) {
  EXPECT_EQ(ParseScore("0"), 0u);
  // The full unsigned 32-bit range is accepted, up to 4294967295.
  EXPECT_EQ(ParseScore("4294967295"), 4294967295u);
  // Leading zeros are accepted and dropped.
  EXPECT_EQ(ParseScore("0042"), 42u);
  // Refused: empty, one past the maximum, signs, blanks on either side, exponents and hex
  // prefixes.
  for (const char* bad : {"", "4294967296", "99999999999", "-1", "+1", " 1", "1 ", "1e3", "0x10"}) {
    EXPECT_EQ(ParseScore(bad), std::nullopt) << bad;
  }
}

TEST(RequestRules, LevelsAreZeroToNinetyNine) {
  EXPECT_EQ(ParseLevel("0"), 0);
  EXPECT_EQ(ParseLevel("99"), 99);
  // Levels run from 0 to 99 and may have a leading zero.
  EXPECT_EQ(ParseLevel("07"), 7);
  for (const char* bad : {"", "100", "-1", "a", "1.5"}) EXPECT_EQ(ParseLevel(bad), std::nullopt);
}

}  // namespace
}  // namespace courtwise_server
