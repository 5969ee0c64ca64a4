#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

// How the fake server answers one connection.
struct FakeReply {
  int status = 200;
  std::vector<std::string> bodyPieces;  // written one after another
  uint32_t delayBeforeMs = 0;           // before anything is written
  uint32_t delayBetweenPiecesMs = 0;
  // Content-Length to announce; default: the bytes of all pieces. A larger
  // value with a close makes a body cut short.
  std::optional<size_t> contentLength;
  bool closeWithoutAnswer = false;
  // Headers only, then silence until the client gives up.
  bool stallAfterHeaders = false;
  std::string extraHeaders;  // each ending in "\r\n"
};

FakeReply Body(std::string text);

// A tiny HTTP server on 127.0.0.1 and a port the system chose, answering one
// connection at a time from a queue of replies (an empty queue answers
// "0|"), and remembering every request.
class FakeHttpServer {
 public:
  FakeHttpServer();
  ~FakeHttpServer();
  FakeHttpServer(const FakeHttpServer&) = delete;
  FakeHttpServer& operator=(const FakeHttpServer&) = delete;

  // "http://127.0.0.1:PORT"
  std::string BaseAddress() const;
  uint16_t Port() const { return port_; }
  void Queue(FakeReply reply);

  struct Request {
    std::string target;  // path and query as sent
    std::string head;    // request line and headers
    std::string peer;    // the client's address
  };
  std::vector<Request> Requests();

 private:
  void Serve();
  void Answer(int connection, const std::string& peer);
  FakeReply NextReply();

  int listener_ = -1;
  int stopPipe_[2] = {-1, -1};
  uint16_t port_ = 0;
  std::mutex mutex_;
  std::deque<FakeReply> replies_;
  std::vector<Request> requests_;
  std::thread thread_;
};

}  // namespace testing_support
