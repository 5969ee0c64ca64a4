#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "server/lobby.h"
#include "server/rate_limiter.h"
#include "server/score_store.h"

// Every request of the game and the top-ten page, answered from the request
// line and the sender's address alone. The HTTP layer only carries these in
// and the reply out, so all of this is testable without a socket.

namespace courtwise_server {

struct Reply {
  int status = 200;
  std::string body;
  std::string contentType = "text/plain; charset=utf-8";
};

struct ServiceOptions {
  LobbyLimits lobby;
  unsigned requestsPerSecond = 20;
};

// The time of a request: the steady clock for the lobby and the rate limit,
// the calendar for the date stored with a score.
struct RequestTime {
  Clock::time_point steady;
  int64_t secondsSince1970 = 0;
};

class Service {
 public:
  Service(ScoreStore& store, ServiceOptions options)
      : store_(store), lobby_(options.lobby), limiter_(options.requestsPerSecond) {}

  // `target` is the request target as sent ("/courtwise/show1.php?login=abc").
  Reply Handle(std::string_view method, std::string_view target, const std::string& peer,
               RequestTime time);

 private:
  Reply Wait(std::string_view query, const std::string& peer, RequestTime time);
  Reply Show(std::string_view query, RequestTime time);
  Reply Choose(std::string_view query, RequestTime time);
  Reply Remove(std::string_view query, const std::string& peer, RequestTime time);
  Reply SubmitScore(std::string_view query, RequestTime time);
  Reply PlaceOfScore(std::string_view query);
  Reply TopTenPage();
  bool AllowedNow(const std::string& peer, RequestTime time);

  ScoreStore& store_;
  Lobby lobby_;
  std::mutex lobbyMutex_;
  RateLimiter limiter_;
  std::mutex limiterMutex_;
};

}  // namespace courtwise_server
