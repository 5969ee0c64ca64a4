/*
 * Checks the lobby's text helpers, which are pure functions. URL building percent-encodes each
 * value and fills it into a template. The partner-list parser fills the context's fixed
 * PartnerList and reports how many records it read. The choose answer is split into four fields.
 * Each test feeds a literal string and compares the exact result.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/context/game_context.h"
#include "game/partner/lobby_web.h"

namespace {

// Every byte that is not unreserved becomes '%' and two uppercase hex digits; a two-byte UTF-8
// letter such as ë becomes two escapes, and NUL is encoded like any other byte.
TEST(PercentEncode, KeepsUnreservedBytesAndEncodesEveryOther) {
  EXPECT_EQ(PercentEncode("azAZ09-._~"), "azAZ09-._~");
  EXPECT_EQ(PercentEncode("a b&c=d#e?f/g+h%i"), "a%20b%26c%3Dd%23e%3Ff%2Fg%2Bh%25i");
  EXPECT_EQ(PercentEncode("Zoë"), "Zo%C3%AB");
  EXPECT_EQ(PercentEncode(std::string("\0\x7f\xff", 3)), "%00%7F%FF");
  EXPECT_EQ(PercentEncode(""), "");
}

// A blank in the template is sent as %20, and so is a blank after a value: "ann" plus " & " gives
// "ann%20&%20". Values are encoded, so "A&B" becomes "A%26B".
TEST(LobbyUrl, FillsTheTemplateWithEncodedValuesAndSendsItsBlanksAsPercent20) {
  EXPECT_EQ(
      LobbyUrl("http://h:1", "/courtwise/wait1.php?login=%s & user_id=%s &f_name=%s &l_name=%s",
               {"ann", "", "A&B", "L#e"}),
      "http://h:1/courtwise/wait1.php?login=ann%20&%20user_id=%20&f_name=A%26B%20&l_name=L%23e");
  // a value that looks like a template mark stays a value
  EXPECT_EQ(LobbyUrl("http://h", "/x?a=%s&b=%s", {"%s", "y"}), "http://h/x?a=%25s&b=y");
}

// Only the ends are trimmed; an inner blank is kept.
TEST(TrimWhiteSpace, RemovesBlanksTabsAndLineEndsAtBothEnds) {
  EXPECT_EQ(TrimWhiteSpace(" \t ann7\r\n"), "ann7");
  EXPECT_EQ(TrimWhiteSpace("a b"), "a b");
  EXPECT_EQ(TrimWhiteSpace("   "), "");
}

struct ListCase {
  const char* name;
  std::string payload;
  std::vector<std::vector<std::string>> entries;  // login, first, last
};

void PrintTo(const ListCase& c, std::ostream* os) {
  *os << c.name;
}

class PartnerListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(PartnerListTest, SplitsRecordsAndFields) {
  auto ctx = std::make_unique<GameContext>();
  // Every entry is prefilled, so the test proves that parsing clears the unused entries but keeps
  // each Address.
  for (PartnerEntry& entry : ctx->PartnerList) entry = {"old", "old", "old", "addr"};
  const auto& want = GetParam().entries;
  ASSERT_EQ(ParsePartnerList(*ctx, GetParam().payload), int(want.size()));
  for (size_t i = 0; i < want.size(); ++i) {
    const PartnerEntry& entry = ctx->PartnerList[i];
    EXPECT_EQ((std::vector<std::string>{entry.Login, entry.FirstName, entry.LastName}), want[i])
        << "entry " << i;
  }
  for (size_t i = want.size(); i < ctx->PartnerList.size(); ++i)
    ASSERT_TRUE(ctx->PartnerList[i].Login.empty() && ctx->PartnerList[i].LastName.empty()) << i;
  for (const PartnerEntry& entry : ctx->PartnerList) ASSERT_EQ(entry.Address, "addr");
}

// Records split at '|' and fields at '^'. The first caret ends the login, the second ends the
// first name, and the rest is the last name: "a^b^c^d" gives last name "c^d". A trailing bar adds
// no record, but empty records before text do count.
INSTANTIATE_TEST_SUITE_P(
    Payloads, PartnerListTest,
    ::testing::Values(
        ListCase{"empty", "", {}}, ListCase{"one", "ann^Ann^Lee", {{"ann", "Ann", "Lee"}}},
        ListCase{"two_and_a_trailing_bar",
                 "ann^Ann^Lee|bob^Bob^Ray|",
                 {{"ann", "Ann", "Lee"}, {"bob", "Bob", "Ray"}}},
        ListCase{"record_without_caret_is_all_last_name", "just a name", {{"", "", "just a name"}}},
        ListCase{"one_caret_gives_no_first_name", "ann^Lee", {{"ann", "", "Lee"}}},
        ListCase{"more_carets_stay_in_the_last_name", "a^b^c^d", {{"a", "b", "c^d"}}},
        ListCase{"empty_records_count", "||a^b^c", {{"", "", ""}, {"", "", ""}, {"a", "b", "c"}}},
        ListCase{"blanks_are_kept", " ann ^ A ^ L ", {{" ann ", " A ", " L "}}}),
    [](const ::testing::TestParamInfo<ListCase>& info) { return info.param.name; });

// 1200 records are offered and only 999 are stored, so index 999 exists and must stay empty.
TEST(PartnerList, AnswerWithMoreRecordsThanFitKeepsTheFirst999) {
  auto ctx = std::make_unique<GameContext>();
  std::string payload;
  for (int i = 0; i < 1200; ++i) payload += "p" + std::to_string(i) + "^F^L|";
  EXPECT_EQ(ParsePartnerList(*ctx, payload), 999);
  EXPECT_EQ(ctx->PartnerList[998].Login, "p998");
  EXPECT_TRUE(ctx->PartnerList[999].Login.empty());  // the way back stays free
}

// Fields split at '|', and an empty field stays empty: "a||b|c|d|e" gives a, "", b, c, and the
// fifth field onward is dropped.
TEST(ChooseAnswer, FourFieldsMissingOnesEmptyLaterOnesUnread) {
  using Fields = std::array<std::string, 4>;
  EXPECT_EQ(SplitChooseAnswer("ann|tok|bob|127.0.0.3"), (Fields{"ann", "tok", "bob", "127.0.0.3"}));
  EXPECT_EQ(SplitChooseAnswer("ann|tok|bob"), (Fields{"ann", "tok", "bob", ""}));
  EXPECT_EQ(SplitChooseAnswer(""), (Fields{"", "", "", ""}));
  EXPECT_EQ(SplitChooseAnswer("a||b|c|d|e"), (Fields{"a", "", "b", "c"}));
  EXPECT_EQ(SplitChooseAnswer("a|b|c|d|"), (Fields{"a", "b", "c", "d"}));
}

}  // namespace
