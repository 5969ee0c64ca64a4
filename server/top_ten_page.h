#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "server/score_store.h"

// The public top-ten page: plain semantic HTML that a screen reader can walk
// as a table, with nothing but escaped text from the players.

namespace courtwise_server {

// Escapes the five characters that can change the meaning of HTML text or of
// a quoted attribute.
std::string EscapeHtml(std::string_view text);

std::string RenderTopTenPage(const std::vector<TopTenEntry>& entries);

}  // namespace courtwise_server
