// How the window sizes itself on a display and lays out the text of its
// controls, with a font in which every character is 10 pixels wide.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/text_layout.h"
#include "platform/window/window_scale.h"

namespace {

using platform::TextAnchor;
using Lines = std::vector<std::string>;

// Every character measures this many pixels, so a case width of 60 holds exactly six characters,
// and a width between multiples of ten holds only the whole characters below it.
constexpr int kCharWidth = 10;

// Counts UTF-8 characters by counting each byte that is not a continuation byte (top bits 10). For
// example, the e-acute bytes C3 A9 count as one character, because only C3 is counted.
int CharactersIn(std::string_view text) {
  int count = 0;
  for (const char byte : text) count += (uint8_t(byte) & 0xC0) != 0x80;
  return count;
}

// This is the measuring function handed to the layout code; for example, "hello " is six
// characters and so 60 pixels wide.
int FixedWidth(std::string_view text) {
  return CharactersIn(text) * kCharWidth;
}

// The expected factor is the largest s with 4·215·s ≤ 3·width and 4·228·s ≤ 3·height, or 1 when
// even s = 1 misses that. At 1920x1080, s = 3 needs 2736 of 3240, while s = 4 would need 3648.
TEST(WindowScaleTest, AutomaticIsTheLargestWholeFactorThatLeavesRoomOnTheDisplay) {
  struct Case {
    int usableWidth, usableHeight, scale;
  };
  const Case cases[] = {{640, 480, 1},   {800, 600, 1},   {1024, 768, 2},  {1366, 768, 2},
                        {1920, 1080, 3}, {1920, 1040, 3}, {2560, 1440, 4}, {3840, 2160, 7},
                        {600, 2000, 2},  {320, 240, 1},   {0, 0, 1},       {-1920, -1080, 1}};
  for (const Case& c : cases) {
    const int scale = platform::WindowScaleFor(215, 228, c.usableWidth, c.usableHeight);
    EXPECT_EQ(scale, c.scale) << c.usableWidth << "x" << c.usableHeight;
    if (scale > 1) {  // room to spare: never more than three quarters either way
      EXPECT_LE(215 * scale * 4, c.usableWidth * 3) << c.usableWidth << "x" << c.usableHeight;
      EXPECT_LE(228 * scale * 4, c.usableHeight * 3) << c.usableWidth << "x" << c.usableHeight;
    }
  }
  // A window of no size still gets factor 1.
  EXPECT_EQ(platform::WindowScaleFor(0, 0, 1920, 1080), 1);
}

// A requested factor only has to fit the whole usable area, not three quarters of it, and is
// lowered to the largest that does. At 1080 rows, 4·228 = 912 fits but 5·228 = 1140 does not, so 5
// and 20 both become 4; on 3840x2160, 9·228 = 2052 fits and 10 would not.
TEST(WindowScaleTest, AFactorAskedForIsKeptAsFarAsTheDisplayHoldsTheWindow) {
  struct Case {
    int usableWidth, usableHeight, requested, scale;
  };
  const Case cases[] = {
      {1920, 1080, 1, 1}, {1920, 1080, 2, 2},  {1920, 1080, 4, 4},  // 912 lines of 1080
      {1920, 1080, 5, 4}, {1920, 1080, 20, 4}, {1920, 1040, 5, 4}, {640, 480, 3, 2},
      {320, 240, 3, 1},   {0, 0, 2, 1},        {3840, 2160, 9, 9}, {3840, 2160, 20, 9},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::WindowScaleFor(215, 228, c.usableWidth, c.usableHeight, c.requested),
              c.scale)
        << c.requested << " on " << c.usableWidth << "x" << c.usableHeight;
}

TEST(TextLayoutTest, ParagraphsBreakAtSpacesAndLongWordsBetweenCharacters) {
  struct Case {
    std::string paragraph;
    int width;
    Lines lines;
  };
  // A line breaks after the run of spaces that ends a word, and those spaces stay on that line
  // without counting against the width. A word wider than the box is cut between characters, never
  // inside a multibyte one, so at width 15 each 10-pixel euro sign gets its own line.
  const Case cases[] = {
      {"hello world", 110, {"hello world"}},
      {"hello world", 60, {"hello ", "world"}},
      {"hello world", 50, {"hello ", "world"}},  // the space hangs past the edge
      {"hello   world", 60, {"hello   ", "world"}},
      {"one two three", 80, {"one two ", "three"}},
      {"abcdefghij", 40, {"abcd", "efgh", "ij"}},
      {"a verylongword", 40, {"a ", "very", "long", "word"}},
      {"  indented word", 60, {"  inde", "nted ", "word"}},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
       20,  // five e-acute
       {"\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9", "\xC3\xA9"}},
      {"\xE2\x82\xAC\xE2\x82\xAC x", 15, {"\xE2\x82\xAC", "\xE2\x82\xAC ", "x"}},  // euro signs
      {"x", 5, {"x"}},  // a box narrower than one character still shows it
      {"", 50, {""}},
      {"typed   ", 50, {"typed   "}},  // the blanks the player typed stay
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::WrapParagraph(c.paragraph, c.width, FixedWidth), c.lines)
        << '"' << c.paragraph << "\" in " << c.width;
}

// For widths 1, 8, 15 and so on up to 400, joining the lines must give back the paragraph byte for
// byte, and no line may start on a UTF-8 continuation byte.
TEST(TextLayoutTest, WrappingLosesNothingAndEveryLineFitsBarItsHangingSpaces) {
  const std::string paragraph =
      "from partner: good shot! \xC3\xA0 bient\xC3\xB4t, "
      "supercalifragilisticexpialidocious   and  a  few\xE2\x80\xAFmore words";
  for (int width = 1; width <= 400; width += 7) {
    const Lines lines = platform::WrapParagraph(paragraph, width, FixedWidth);
    std::string joined;
    for (const std::string& line : lines) {
      joined += line;
      // Trailing spaces hang past the edge, so only the text up to the last non-space is measured.
      // For a line of spaces alone, find_last_not_of gives npos and npos + 1 wraps to 0, leaving
      // an empty view.
      const size_t last = line.find_last_not_of(' ');
      const std::string_view shown = std::string_view(line).substr(0, last + 1);
      // A single character wider than the box may stand alone on its line, as "x" does in a
      // 5-pixel box.
      if (CharactersIn(shown) > 1) {
        EXPECT_LE(FixedWidth(shown), width) << '"' << line << '"';
      }
      EXPECT_NE(uint8_t(line.front()) & 0xC0, 0x80) << "a line starts inside a character";
    }
    EXPECT_EQ(joined, paragraph) << "width " << width;
  }
}

TEST(TextLayoutTest, ABoxShowsItsFirstOrItsLastLines) {
  struct Case {
    std::string text;
    int rows;
    TextAnchor anchor;
    Lines lines;
  };
  // Text is split into paragraphs at newlines, and each is wrapped at 60 pixels. End keeps the
  // last rows lines and Start keeps the first. A trailing newline makes an empty last paragraph,
  // and zero rows gives no lines at all.
  const Case cases[] = {
      {"one\ntwo\nthree\nfour", 2, TextAnchor::End, {"three", "four"}},
      {"one\ntwo\nthree\nfour", 2, TextAnchor::Start, {"one", "two"}},
      {"one\ntwo", 5, TextAnchor::End, {"one", "two"}},
      {"one\ntwo", 5, TextAnchor::Start, {"one", "two"}},
      // The last message is wrapped; its last lines are what shows.
      {"first\nsecond line here", 2, TextAnchor::End, {"line ", "here"}},
      {"second line here\nlast", 2, TextAnchor::Start, {"second ", "line "}},
      {"abc\n", 1, TextAnchor::End, {""}},
      {"\n\nabc", 3, TextAnchor::Start, {"", "", "abc"}},
      {"", 3, TextAnchor::End, {""}},
      {"one\ntwo", 0, TextAnchor::End, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::VisibleLines(c.text, 60, c.rows, c.anchor, FixedWidth), c.lines)
        << '"' << c.text << "\" rows " << c.rows;
}

// With 1002 messages and room for two lines, the layout must measure paragraphs from the anchored
// end and stop once the rows are filled. The recording measurer shows that the first message is
// never measured for End, and the last message is never measured for Start.
TEST(TextLayoutTest, OnlyTheMessagesThatCanShowAreMeasured) {
  std::string history = "from partner: the first message";
  for (int i = 0; i < 1000; ++i) history += "\nfrom partner: message " + std::to_string(i);
  history += "\nfrom partner: the last message";
  std::vector<std::string> measured;
  // Records every string the layout asks to measure, in order, then measures it the same way
  // FixedWidth does.
  const auto widthOf = [&](std::string_view text) {
    measured.emplace_back(text);
    return FixedWidth(text);
  };
  const Lines last = platform::VisibleLines(history, 400, 2, TextAnchor::End, widthOf);
  EXPECT_EQ(last, (Lines{"from partner: message 999", "from partner: the last message"}));
  for (const std::string& text : measured) EXPECT_EQ(text.find("first"), std::string::npos);
  measured.clear();
  const Lines first = platform::VisibleLines(history, 400, 1, TextAnchor::Start, widthOf);
  EXPECT_EQ(first, Lines{"from partner: the first message"});
  for (const std::string& text : measured) EXPECT_EQ(text.find("last"), std::string::npos);
}

}  // namespace
