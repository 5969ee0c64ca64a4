/*
 * Tests the HTML top-ten page: EscapeHtml must turn each markup character into a character
 * reference and leave other text, non-ASCII letters included, as it is. RenderTopTenPage must put
 * the escaped names into table rows and print a line saying there are no scores instead of an
 * empty table.
 */
#include "server/top_ten_page.h"

#include <gtest/gtest.h>

namespace courtwise_server {
namespace {

TEST(EscapeHtml, EveryMarkupCharacterBecomesAReference) {
  EXPECT_EQ(EscapeHtml("<script>alert('x')</script> & \"q\""),
            "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;");
  EXPECT_EQ(EscapeHtml("Jürgen"), "Jürgen");
}

TEST(TopTenPage, RowsCarryEscapedNamesAndNoScript) {
  TopTenEntry entry;
  entry.place = 1;
  entry.firstName = "<img src=x onerror=alert(1)>";
  entry.lastName = "O'Neil";
  entry.login = "ann";
  entry.score = 77;
  entry.receivedAt = 0;
  const std::string page = RenderTopTenPage({entry});
  EXPECT_NE(page.find("<caption>"), std::string::npos);
  EXPECT_NE(page.find("<th scope=\"row\">1</th><td>&lt;img src=x onerror=alert(1)&gt; O&#39;Neil"
                      "</td><td>ann</td><td>77</td>"),
            std::string::npos);
  // receivedAt 0 is the start of the Unix epoch, so the date column reads 1970-01-01.
  EXPECT_NE(page.find("<td>1970-01-01</td>"), std::string::npos);
  // Escaped markup from the name leaves no raw tag behind anywhere on the page.
  EXPECT_EQ(page.find("<img"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
}

TEST(TopTenPage, EmptyListSaysSoInsteadOfAnEmptyTable) {
  const std::string page = RenderTopTenPage({});
  EXPECT_EQ(page.find("<table"), std::string::npos);
  EXPECT_NE(page.find("No scores yet."), std::string::npos);
}

}  // namespace
}  // namespace courtwise_server
