#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// One HTTP GET of a short plain-text answer, as the web lobby and the score
// list need it. The game's thread blocks for the whole request, so the real
// client keeps its time-outs short.

namespace platform {

struct WebAnswer {
  enum Kind {
    Ok,
    NoInternetHandle,  // the web library could not be set up
    UrlNotOpened,      // no answer: unreachable, unknown host, refused, HTTP error status
    ReadFailed,        // the answer began but its body could not be read
  };
  Kind kind = Ok;
  std::string text;  // the body's bytes (Ok only), at most kWebReadLimit
};

// A longer body is cut here.
constexpr size_t kWebReadLimit = 10'000;
constexpr uint32_t kWebConnectTimeoutMs = 3'000;
constexpr uint32_t kWebTotalTimeoutMs = 5'000;

class WebClient {
 public:
  virtual ~WebClient() = default;
  // GETs the URL. sourceAddress, when not empty, is the local address the
  // request leaves from.
  virtual WebAnswer Get(std::string_view url, std::string_view sourceAddress) = 0;
};

}  // namespace platform
