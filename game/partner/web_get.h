#pragma once

#include <cstddef>
#include <string_view>

#include "platform/web/web_client.h"

struct GameContext;

using WebAnswer = platform::WebAnswer;

// URLs are formatted into a 1,000-byte buffer: a longer one is refused, never
// cut, so that no request goes out with a value missing its end.
constexpr size_t kLongestUrl = 999;

// One GET through the platform's web client, from the settings' link address
// when one is set. The answer is the body's text up to its first NUL byte.
// Without a web client the answer is "no internet handle"; a URL longer than
// kLongestUrl is "URL not opened" without a request.
WebAnswer WebGet(GameContext& ctx, std::string_view url);
