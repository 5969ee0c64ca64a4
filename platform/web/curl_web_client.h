#pragma once

#include "platform/web/web_client.h"

namespace platform {

// The web client on libcurl: a fresh handle per request, plain HTTP(S) only,
// no redirects followed, no proxy taken from the environment, no user-agent
// header, short connect and total time-outs.
class CurlWebClient : public WebClient {
 public:
  explicit CurlWebClient(uint32_t connectTimeoutMs = kWebConnectTimeoutMs,
                         uint32_t totalTimeoutMs = kWebTotalTimeoutMs);
  ~CurlWebClient() override;
  CurlWebClient(const CurlWebClient&) = delete;
  CurlWebClient& operator=(const CurlWebClient&) = delete;

  WebAnswer Get(std::string_view url, std::string_view sourceAddress) override;

 private:
  bool initialised_ = false;
  uint32_t connectTimeoutMs_;
  uint32_t totalTimeoutMs_;
};

}  // namespace platform
