#pragma once

#include <string>
#include <string_view>

// Text that the chat shows, sends and speaks is UTF-8.

// The longest start of `text` of at most maxBytes bytes that does not end
// inside a character.
std::string_view CutUtf8(std::string_view text, size_t maxBytes);

// `text` with every byte that does not belong to a well-formed UTF-8
// character replaced by U+FFFD, so that a partner's text in another encoding
// is still shown and spoken instead of breaking the line it is in.
std::string RepairUtf8(std::string_view text);
