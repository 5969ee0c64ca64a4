#pragma once

#include <string>
#include <unordered_map>

#include "server/lobby.h"

namespace courtwise_server {

// At most `perSecond` requests from one address in each second of the clock;
// 0 lets everything through.
class RateLimiter {
 public:
  explicit RateLimiter(unsigned perSecond) : perSecond_(perSecond) {}
  bool Allow(const std::string& address, Clock::time_point now);

 private:
  struct Window {
    long long second = 0;
    unsigned count = 0;
  };
  unsigned perSecond_;
  std::unordered_map<std::string, Window> windows_;
};

}  // namespace courtwise_server
