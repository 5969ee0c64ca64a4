#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/web/web_client.h"

namespace platform {

// A web client for tests of the screens: answers from a queue (an empty
// queue answers "URL not opened") and a record of every request.
class SimWebClient : public WebClient {
 public:
  struct Request {
    std::string url;
    std::string sourceAddress;
  };

  WebAnswer Get(std::string_view url, std::string_view sourceAddress) override;

  std::deque<WebAnswer> answers;
  std::vector<Request> requests;
};

}  // namespace platform
