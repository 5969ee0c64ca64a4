#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// How the window lays out the text of its controls: pure functions, so that
// they can be checked without a display.

namespace platform {

// The pixel width of a piece of text as the font draws it.
using TextWidth = std::function<int(std::string_view)>;

// Which lines a box shows when its text has more than fit.
enum class TextAnchor { Start, End };

// One paragraph (no line feed) broken into lines no wider than width: at
// spaces, which hang at the end of their line and never push a word onto the
// next; a word wider than the box is broken between two characters, never
// inside a UTF-8 character. Every line holds at least one character, so a box
// narrower than one character still shows the text.
std::vector<std::string> WrapParagraph(std::string_view paragraph, int width,
                                       const TextWidth& widthOf);

// The lines a box of maxLines lines shows of text: each line feed starts a
// new line, each paragraph is wrapped, and the first or the last maxLines
// lines are kept. Only the paragraphs that can reach the box are wrapped, so a
// long history costs no more than what shows.
std::vector<std::string> VisibleLines(std::string_view text, int width, int maxLines,
                                      TextAnchor anchor, const TextWidth& widthOf);

}  // namespace platform
