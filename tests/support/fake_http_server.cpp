/*
 * Runs a one-thread HTTP server on loopback. The constructor binds a port the system chooses and
 * starts Serve, which accepts connections one at a time, records each request head, and writes the
 * next queued FakeReply, or a "0|" body when the queue is empty. A pipe lets the destructor wake
 * Serve's poll so that the thread can be joined. Queue and Requests run on the test's thread while
 * Serve runs, so replies_ and requests_ are touched only under mutex_.
 */
#include "tests/support/fake_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace testing_support {

namespace {

// Caps the head so that a client that never sends a blank line cannot grow it without end; the
// head may still pass this by less than one 4096-byte buffer.
constexpr size_t kLongestHead = 64 * 1024;

void Sleep(uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void WriteAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL keeps a client that hung up from raising SIGPIPE in the test process; the
    // failing send then ends the write silently.
    const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += size_t(n);
  }
}

// The request line and headers, up to the blank line.
std::string ReadHead(int fd) {
  std::string head;
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < kLongestHead) {
    pollfd ready{fd, POLLIN, 0};
    // Five quiet seconds or a closed connection end the read with whatever arrived, so a partial
    // head is still recorded.
    if (::poll(&ready, 1, 5000) <= 0) break;
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    head.append(buffer, size_t(n));
  }
  return head;
}

// Example: "GET /lobby?x=1 HTTP/1.1\r\n..." gives "/lobby?x=1"; a head with no space gives empty.
std::string TargetOf(const std::string& head) {
  const size_t start = head.find(' ');
  if (start == std::string::npos) return {};
  const size_t end = head.find(' ', start + 1);
  return head.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
}

// Only the statuses listed get their standard reason phrases; any other, such as 500, is sent with
// the word "Status".
std::string ReasonOf(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 302:
      return "Found";
    case 404:
      return "Not Found";
    default:
      return "Status";
  }
}

}  // namespace

FakeReply Body(std::string text) {
  FakeReply reply;
  reply.bodyPieces.push_back(std::move(text));
  return reply;
}

FakeHttpServer::FakeHttpServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // The port is left at zero in the zeroed address, so the system picks one, and getsockname reads
  // the chosen port back.
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener_ < 0 ||
      ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::pipe(stopPipe_) != 0)
    throw std::runtime_error("fake HTTP server: no listener");
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

FakeHttpServer::~FakeHttpServer() {
  const char stop = 'x';
  (void)!::write(stopPipe_[1], &stop, 1);
  // The join must come before the listener and pipe are closed, because Serve is still polling
  // them.
  thread_.join();
  ::close(listener_);
  ::close(stopPipe_[0]);
  ::close(stopPipe_[1]);
}

std::string FakeHttpServer::BaseAddress() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

void FakeHttpServer::Queue(FakeReply reply) {
  std::lock_guard lock(mutex_);
  replies_.push_back(std::move(reply));
}

std::vector<FakeHttpServer::Request> FakeHttpServer::Requests() {
  std::lock_guard lock(mutex_);
  return requests_;
}

FakeReply FakeHttpServer::NextReply() {
  std::lock_guard lock(mutex_);
  // Example: with nothing queued, every request gets status 200 and the body "0|".
  if (replies_.empty()) return Body("0|");
  FakeReply reply = std::move(replies_.front());
  replies_.pop_front();
  return reply;
}

void FakeHttpServer::Serve() {
  for (;;) {
    pollfd ready[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    // An interrupted or failed poll simply polls again.
    if (::poll(ready, 2, -1) < 0) continue;
    // The stop byte is checked first, so the thread ends before it accepts any pending connection.
    if (ready[1].revents) return;
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int connection =
        ::accept4(listener_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (connection < 0) continue;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
    // Connections are answered one after another on this thread, so a reply with delays or a stall
    // holds up every later connection.
    Answer(connection, text);
    ::close(connection);
  }
}

void FakeHttpServer::Answer(int connection, const std::string& peer) {
  const std::string head = ReadHead(connection);
  {
    std::lock_guard lock(mutex_);
    // The request is recorded before a reply is taken, so a connection that gets no answer still
    // shows in Requests().
    requests_.push_back(Request{TargetOf(head), head, peer});
  }
  const FakeReply reply = NextReply();
  Sleep(reply.delayBeforeMs);
  if (reply.closeWithoutAnswer) return;
  size_t bodySize = 0;
  for (const std::string& piece : reply.bodyPieces) bodySize += piece.size();
  // Content-Length comes from contentLength when it is set, otherwise from the summed piece sizes;
  // for example, pieces "ab" and "cde" announce 5.
  WriteAll(connection, "HTTP/1.1 " + std::to_string(reply.status) + " " + ReasonOf(reply.status) +
                           "\r\nContent-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                           std::to_string(reply.contentLength.value_or(bodySize)) + "\r\n" +
                           reply.extraHeaders + "\r\n");
  // The stop byte is never read, so it also wakes this poll, and the next poll in Serve then
  // returns at once.
  if (reply.stallAfterHeaders) {
    // until the client hangs up or the test ends
    pollfd ready[2] = {{connection, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    ::poll(ready, 2, 10000);
    return;
  }
  for (size_t i = 0; i < reply.bodyPieces.size(); ++i) {
    // The delay falls only between pieces, never before the first; delayBeforeMs covers that.
    if (i > 0) Sleep(reply.delayBetweenPiecesMs);
    WriteAll(connection, reply.bodyPieces[i]);
  }
}

}  // namespace testing_support
