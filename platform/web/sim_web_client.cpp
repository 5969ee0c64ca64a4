/*
 * Serves queued answers in order and records every request first, so a request met by an empty
 * queue is still recorded.
 */
#include "platform/web/sim_web_client.h"

namespace platform {

WebAnswer SimWebClient::Get(std::string_view url, std::string_view sourceAddress) {
  requests.push_back(Request{std::string(url), std::string(sourceAddress)});
  if (answers.empty()) return WebAnswer{WebAnswer::UrlNotOpened, {}};
  WebAnswer answer = std::move(answers.front());
  answers.pop_front();
  return answer;
}

}  // namespace platform
