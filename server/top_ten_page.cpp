/*
 * Builds the public top-ten page as one HTML string. It writes a fixed head, then either a "No
 * scores yet" paragraph or a table with one row per entry in the order given, then a fixed foot.
 * Each row puts the place in a row-header cell and passes every other value through EscapeHtml, so
 * player-supplied text can't add markup. Dates are shown in UTC as year-month-day.
 */
#include "server/top_ten_page.h"

#include <ctime>

namespace courtwise_server {
namespace {

constexpr const char* kHead = R"html(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Courtwise top ten</title>
</head>
<body>
<main>
<h1>Courtwise top ten</h1>
)html";

constexpr const char* kTableHead = R"html(<table>
<caption>The ten best scores, highest first</caption>
<thead>
<tr><th scope="col">Place</th><th scope="col">Player</th><th scope="col">Login</th><th scope="col">Score</th><th scope="col">Difficulty</th><th scope="col">Level</th><th scope="col">Date</th></tr>
</thead>
<tbody>
)html";

constexpr const char* kTableFoot = "</tbody>\n</table>\n";
constexpr const char* kFoot = "</main>\n</body>\n</html>\n";

// Turns seconds into a UTC date: 0 gives "1970-01-01". If gmtime_r fails, or strftime finds the
// 16-byte buffer too small, it returns an empty string and the Date cell is left empty.
std::string DateText(int64_t secondsSince1970) {
  const auto time = static_cast<std::time_t>(secondsSince1970);
  std::tm utc{};
  if (!gmtime_r(&time, &utc)) return "";
  char text[16];
  if (std::strftime(text, sizeof text, "%Y-%m-%d", &utc) == 0) return "";
  return text;
}

std::string Cell(std::string_view text) {
  return "<td>" + EscapeHtml(text) + "</td>";
}

std::string Row(const TopTenEntry& entry) {
  std::string player = entry.firstName;
  // The space goes in only when both names are present: "Ann" and "Lee" give "Ann Lee", but an
  // empty first name gives just "Lee", with no leading space.
  if (!player.empty() && !entry.lastName.empty()) player += ' ';
  player += entry.lastName;
  return "<tr><th scope=\"row\">" + std::to_string(entry.place) + "</th>" + Cell(player) +
         Cell(entry.login) + Cell(std::to_string(entry.score)) +
         Cell(std::to_string(entry.difficulty)) + Cell(std::to_string(entry.level)) +
         Cell(DateText(entry.receivedAt)) + "</tr>\n";
}

}  // namespace

// The output only grows past the reserved size when one of the five characters appears. Every
// other byte, including the bytes of multi-byte UTF-8 characters, is copied unchanged.
std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string RenderTopTenPage(const std::vector<TopTenEntry>& entries) {
  std::string page = kHead;
  if (entries.empty()) {
    page += "<p>No scores yet.</p>\n";
  } else {
    page += kTableHead;
    for (const auto& entry : entries) page += Row(entry);
    page += kTableFoot;
  }
  page += kFoot;
  return page;
}

}  // namespace courtwise_server
