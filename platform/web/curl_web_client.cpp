/*
 * Runs one blocking HTTP GET with libcurl and sorts the outcome into a WebAnswer kind. Get makes a
 * fresh easy handle and a Transfer, and Configure points both callbacks at that Transfer. KeepBody
 * keeps at most kWebReadLimit bytes, and WatchHeaders marks where the final answer's headers end.
 * FailureKind then reads the curl result, the HTTP status and those flags to tell an answer that
 * never came from a body that broke off. No request runs unless the constructor's global curl
 * set-up succeeded.
 */
#include "platform/web/curl_web_client.h"

#include <curl/curl.h>

#include <memory>
#include <string>

namespace platform {

namespace {

// Both callbacks share it through their user pointer; it lives on Get's stack for the whole
// perform.
struct Transfer {
  std::string body;
  bool headersDone = false;
  bool limitReached = false;
};

size_t KeepBody(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  // This never underflows, because the body never grows past kWebReadLimit. With 9,990 bytes kept
  // and a 50-byte chunk arriving, room is 10, so only 10 bytes are kept.
  const size_t room = kWebReadLimit - transfer.body.size();
  if (bytes > room) {
    transfer.body.append(data, room);
    // Lets FailureKind count the write error caused by this return as success rather than as a
    // failed read.
    transfer.limitReached = true;
    return 0;  // enough: curl ends the transfer with a write error
  }
  transfer.body.append(data, bytes);
  return bytes;
}

// The blank line after the headers of a final (not 1xx) answer: from here on
// a failure is one of reading the body.
size_t WatchHeaders(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  if (line == "\r\n" || line == "\n") transfer.headersDone = true;
  if (line.starts_with("HTTP/")) transfer.headersDone = false;  // a 1xx answer went before
  return size * count;
}

using Handle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;

struct Timeouts {
  long connectMs;
  long totalMs;
};

bool Configure(CURL* curl, const std::string& url, const std::string& interface, Timeouts timeouts,
               Transfer& transfer) {
  bool ok = curl_easy_setopt(curl, CURLOPT_URL, url.c_str()) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
  // An empty proxy switches off the proxy variables of the environment: the
  // requests go straight to the configured server and nowhere else.
  ok = ok && curl_easy_setopt(curl, CURLOPT_PROXY, "") == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeouts.connectMs) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeouts.totalMs) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, KeepBody) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, WatchHeaders) == CURLE_OK;
  ok = ok && curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer) == CURLE_OK;
  if (!interface.empty())
    ok = ok && curl_easy_setopt(curl, CURLOPT_INTERFACE, interface.c_str()) == CURLE_OK;
  return ok;
}

// A status of 400 or more wins over everything. Otherwise a clean finish or a stop at the read
// limit is Ok, and any other failure is ReadFailed only once the final headers have ended. For
// example, a 404 with a body is UrlNotOpened, and a 200 cut off mid-body is ReadFailed.
WebAnswer::Kind FailureKind(CURLcode result, long status, const Transfer& transfer) {
  if (status >= 400) return WebAnswer::UrlNotOpened;
  if (result == CURLE_OK || (result == CURLE_WRITE_ERROR && transfer.limitReached))
    return WebAnswer::Ok;
  return transfer.headersDone ? WebAnswer::ReadFailed : WebAnswer::UrlNotOpened;
}

}  // namespace

CurlWebClient::CurlWebClient(uint32_t connectTimeoutMs, uint32_t totalTimeoutMs)
    : initialised_(curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK),
      connectTimeoutMs_(connectTimeoutMs),
      totalTimeoutMs_(totalTimeoutMs) {}

CurlWebClient::~CurlWebClient() {
  if (initialised_) curl_global_cleanup();
}

WebAnswer CurlWebClient::Get(std::string_view url, std::string_view sourceAddress) {
  if (!initialised_) return WebAnswer{WebAnswer::NoInternetHandle, {}};
  Handle curl(curl_easy_init(), &curl_easy_cleanup);
  Transfer transfer;
  const std::string interface =
      sourceAddress.empty() ? std::string() : "host!" + std::string(sourceAddress);
  if (!curl || !Configure(curl.get(), std::string(url), interface,
                          Timeouts{long(connectTimeoutMs_), long(totalTimeoutMs_)}, transfer))
    return WebAnswer{WebAnswer::NoInternetHandle, {}};
  const CURLcode result = curl_easy_perform(curl.get());
  long status = 0;
  // The status stays 0 when no answer came, and FailureKind treats that as below 400.
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  const WebAnswer::Kind kind = FailureKind(result, status, transfer);
  if (kind != WebAnswer::Ok) return WebAnswer{kind, {}};
  return WebAnswer{WebAnswer::Ok, std::move(transfer.body)};
}

}  // namespace platform
