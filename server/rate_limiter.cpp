#include "server/rate_limiter.h"

#include <chrono>

namespace courtwise_server {
namespace {

// Past this many addresses the windows of earlier seconds are dropped, so a
// crowd of senders cannot grow the table without end.
constexpr size_t kSweepAbove = 10000;

}  // namespace

bool RateLimiter::Allow(const std::string& address, Clock::time_point now) {
  if (perSecond_ == 0) return true;
  const long long second =
      std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
  if (windows_.size() > kSweepAbove) {
    std::erase_if(windows_, [second](const auto& entry) { return entry.second.second != second; });
  }
  Window& window = windows_[address];
  if (window.second != second) window = Window{second, 0};
  if (window.count >= perSecond_) return false;
  ++window.count;
  return true;
}

}  // namespace courtwise_server
