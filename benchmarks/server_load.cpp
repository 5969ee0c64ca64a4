// A small HTTP/1.1 load generator for tools/bench-server: a fixed number of
// requests over keep-alive connections on loopback, then requests per second
// and latency percentiles on one line.
//
// Usage: server_load PORT CONNECTIONS REQUESTS TARGET [TARGET...]
// The targets are taken in turn; every answer must have status 200.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

class Connection {
 public:
  explicit Connection(int port) : port_(port) {}
  ~Connection() { Close(); }

  // One request and its whole answer; false on any failure or a status other
  // than 200. Reconnects when the server has closed the connection.
  bool Exchange(const std::string& request) {
    // On a reused connection a failed send or read closes the socket and the request goes once
    // more on a fresh one. A second failure returns false.
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (fd_ < 0 && !Open()) return false;
      if (send(fd_, request.data(), request.size(), MSG_NOSIGNAL) ==
              static_cast<ssize_t>(request.size()) &&
          ReadAnswer()) {
        // A non-200 answer fails the exchange but leaves the connection open for the next request.
        return status_ == 200;
      }
      Close();
    }
    return false;
  }

 private:
  bool Open() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port_));
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    const int one = 1;
    // Disabling Nagle's delay so that each small request leaves at once.
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      Close();
      return false;
    }
    return true;
  }

  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

  // Reads until the head's blank line is found and the whole Content-Length body has arrived. For
  // example, a head ending at 100 with a length of 20 gives a total of 100 + 4 + 20 = 124 bytes.
  // An answer without Content-Length fails.
  bool ReadAnswer() {
    buffer_.clear();
    size_t headEnd = std::string::npos;
    size_t total = std::string::npos;
    char chunk[16384];
    while (total == std::string::npos || buffer_.size() < total) {
      const ssize_t got = recv(fd_, chunk, sizeof chunk, 0);
      if (got <= 0) return false;
      buffer_.append(chunk, static_cast<size_t>(got));
      if (headEnd == std::string::npos &&
          (headEnd = buffer_.find("\r\n\r\n")) != std::string::npos) {
        // Lower-cased so header names match regardless of case.
        const std::string head = Lower(buffer_.substr(0, headEnd));
        const size_t length = head.find("content-length:");
        if (length == std::string::npos) return false;
        // 15 is the length of "content-length:", so parsing starts at the number.
        total = headEnd + 4 + std::strtoul(head.c_str() + length + 15, nullptr, 10);
        closeAfter_ = head.find("connection: close") != std::string::npos;
        // Offset 9 skips "HTTP/1.1 " to reach the status code.
        status_ = std::atoi(buffer_.c_str() + 9);
      }
    }
    // After a "Connection: close" answer the socket is dropped, so the next Exchange reconnects.
    if (closeAfter_) Close();
    return true;
  }

  static std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  }

  int port_;
  int fd_ = -1;
  int status_ = 0;
  bool closeAfter_ = false;
  std::string buffer_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: server_load PORT CONNECTIONS REQUESTS TARGET [TARGET...]\n");
    return 2;
  }
  const int port = std::atoi(argv[1]);
  // At least one connection and one request, whatever the arguments say.
  const int connections = std::max(1, std::atoi(argv[2]));
  const long requests = std::max(1L, std::atol(argv[3]));
  std::vector<std::string> messages;
  for (int i = 4; i < argc; ++i) {
    messages.push_back(std::string("GET ") + argv[i] + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  }

  // Request indices are handed out by fetch_add, so each index from 0 to requests − 1 is taken by
  // exactly one thread.
  std::atomic<long> next{0};
  std::atomic<long> failures{0};
  // One latency vector per thread, so pushes need no lock; they are merged after the joins.
  std::vector<std::vector<double>> latencies(static_cast<size_t>(connections));
  const auto start = Clock::now();
  std::vector<std::thread> workers;
  for (int c = 0; c < connections; ++c) {
    workers.emplace_back([&, c] {
      Connection connection(port);
      auto& mine = latencies[static_cast<size_t>(c)];
      for (long i; (i = next.fetch_add(1)) < requests;) {
        const auto sent = Clock::now();
        // Targets are used in turn by request index. Failed requests add no latency sample.
        if (!connection.Exchange(messages[static_cast<size_t>(i) % messages.size()])) {
          ++failures;
          continue;
        }
        mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
      }
    });
  }
  for (auto& worker : workers) worker.join();
  // Covers thread start and connection opening as well as the exchanges.
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  std::vector<double> all;
  for (const auto& part : latencies) all.insert(all.end(), part.begin(), part.end());
  std::sort(all.begin(), all.end());
  // Index p × size, clamped to the last element; with 1000 answers, p99 reads index 990.
  const auto percentile = [&](double p) {
    return all.empty() ? 0.0 : all[std::min(all.size() - 1, static_cast<size_t>(p * all.size()))];
  };
  // Requests per second counts only the successful answers.
  std::printf("%ld requests  %.0f req/s  p50 %.2f ms  p99 %.2f ms  failures %ld\n",
              static_cast<long>(all.size()), static_cast<double>(all.size()) / seconds,
              percentile(0.50), percentile(0.99), failures.load());
  // Exit status 1 when any request failed; usage errors return 2 above.
  return failures.load() == 0 ? 0 : 1;
}
