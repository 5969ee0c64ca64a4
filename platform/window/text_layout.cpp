/*
 * Breaks text into box lines, measuring only through the caller's widthOf. WrapParagraph cuts one
 * paragraph at UTF-8 character starts and binary-searches the longest prefix that fits. It hangs
 * trailing spaces on that line and moves a cut that would split a word back to the last word
 * break. VisibleLines wraps paragraphs one at a time from the anchored end and stops once it holds
 * maxLines lines.
 */
#include "platform/window/text_layout.h"

#include <algorithm>
#include <cstdint>
#include <deque>

namespace platform {

namespace {

bool StartsCharacter(char byte) {
  // A byte of the form 10xxxxxx continues a UTF-8 character; any other byte begins one.
  return (uint8_t(byte) & 0xC0) != 0x80;
}

// Every offset at which a character starts, and the end.
std::vector<size_t> CharacterBoundaries(std::string_view text) {
  std::vector<size_t> boundaries;
  for (size_t i = 0; i < text.size(); ++i)
    if (StartsCharacter(text[i])) boundaries.push_back(i);
  boundaries.push_back(text.size());
  return boundaries;
}

std::string_view WithoutTrailingSpaces(std::string_view text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

// The farthest boundary after first whose text from boundaries[first] fits
// (hanging spaces not counted); the next boundary when not even one
// character fits.
size_t FittingBoundary(std::string_view paragraph, const std::vector<size_t>& boundaries,
                       size_t first, int width, const TextWidth& widthOf) {
  const size_t start = boundaries[first];
  const auto fits = [&](size_t index) {
    const std::string_view line = paragraph.substr(start, boundaries[index] - start);
    // Trailing spaces are cut before measuring, so they never decide where a line breaks.
    return widthOf(WithoutTrailingSpaces(line)) <= width;
  };
  size_t low = first + 1;  // always taken
  size_t high = boundaries.size() - 1;
  if (fits(high)) return high;
  while (low < high) {
    // Rounding up keeps middle above low, so low = middle always narrows the range. For boundaries
    // 0 to 5 with room for three characters: fits(5) fails, middle 3 fits, middle 4 fails, and the
    // result is 3.
    const size_t middle = low + (high - low + 1) / 2;
    if (fits(middle))
      low = middle;
    else
      high = middle - 1;
  }
  return low;
}

// Where the line from start to end (end inside a word) is better broken: just
// after its last space that follows a word, or npos when it has none.
size_t WordBreak(std::string_view paragraph, size_t start, size_t end) {
  const std::string_view line = paragraph.substr(start, end - start);
  const size_t space = line.find_last_of(' ');
  if (space == std::string_view::npos) return std::string_view::npos;
  // A space with only spaces before it follows no word, so leading spaces offer no break.
  const bool afterAWord = line.find_first_not_of(' ') < space;
  return afterAWord ? start + space + 1 : std::string_view::npos;
}

void AppendSpaces(std::string_view paragraph, size_t& end) {
  while (end < paragraph.size() && paragraph[end] == ' ') ++end;
}

}  // namespace

std::vector<std::string> WrapParagraph(std::string_view paragraph, int width,
                                       const TextWidth& widthOf) {
  // An empty paragraph still gives one empty line, so blank lines between line feeds keep their
  // place.
  if (paragraph.empty()) return {std::string()};
  const std::vector<size_t> boundaries = CharacterBoundaries(paragraph);
  std::vector<std::string> lines;
  size_t first = 0;
  while (boundaries[first] < paragraph.size()) {
    const size_t start = boundaries[first];
    size_t end = boundaries[FittingBoundary(paragraph, boundaries, first, width, widthOf)];
    AppendSpaces(paragraph, end);
    // After AppendSpaces the byte at end is not a space, so a non-space just before it means the
    // cut splits a word. With no word break before it, the character cut stands.
    const bool insideAWord = end < paragraph.size() && paragraph[end - 1] != ' ';
    if (insideAWord) {
      if (const size_t wordBreak = WordBreak(paragraph, start, end);
          wordBreak != std::string_view::npos)
        end = wordBreak;
    }
    lines.emplace_back(paragraph.substr(start, end - start));
    // end is always a character start, since spaces are single bytes, so lower_bound finds its
    // exact index. Each line takes at least one character, so the loop ends.
    first =
        size_t(std::lower_bound(boundaries.begin(), boundaries.end(), end) - boundaries.begin());
  }
  return lines;
}

std::vector<std::string> VisibleLines(std::string_view text, int width, int maxLines,
                                      TextAnchor anchor, const TextWidth& widthOf) {
  if (maxLines <= 0) return {};
  const size_t wanted = size_t(maxLines);
  std::deque<std::string> lines;
  if (anchor == TextAnchor::Start) {
    size_t start = 0;
    for (;;) {
      const size_t feed = text.find('\n', start);
      for (std::string& line : WrapParagraph(text.substr(start, feed - start), width, widthOf))
        lines.push_back(std::move(line));
      if (lines.size() >= wanted || feed == std::string_view::npos) break;
      start = feed + 1;
    }
    lines.resize(std::min(lines.size(), wanted));
  } else {
    size_t end = text.size();
    for (;;) {
      // Searching from end - 1 skips the feed that ended the previous paragraph. For "a\n" the
      // passes give "" and then "a", so a trailing feed shows as a last empty line.
      const size_t feed = end == 0 ? std::string_view::npos : text.rfind('\n', end - 1);
      const size_t start = feed == std::string_view::npos ? 0 : feed + 1;
      const auto wrapped = WrapParagraph(text.substr(start, end - start), width, widthOf);
      lines.insert(lines.begin(), wrapped.begin(), wrapped.end());
      if (lines.size() >= wanted || feed == std::string_view::npos) break;
      end = feed;
    }
    while (lines.size() > wanted) lines.pop_front();
  }
  return {std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end())};
}

}  // namespace platform
