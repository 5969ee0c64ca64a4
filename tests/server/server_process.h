#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The real courtwise-server from the game folder, started on a free loopback
// port, and a bare HTTP/1.1 client that sends the request target exactly as
// given, from a chosen loopback address.

struct HttpAnswer {
  int status = 0;
  std::string body;
};

class ServerProcess {
 public:
  ServerProcess() = default;
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // Starts it with --listen 127.0.0.1:0 --db databasePath and the extra
  // arguments; false when it does not report a port within a few seconds.
  bool Start(const std::string& databasePath, const std::vector<std::string>& extra = {});
  // Sends the signal and waits for the process to end; its wait status.
  int Stop(int signal);
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

std::string ServerProgram();

std::optional<HttpAnswer> HttpRequest(int port, std::string_view method, std::string_view target,
                                      const char* fromAddress = "127.0.0.1",
                                      std::string_view extraHeaders = "");

inline std::optional<HttpAnswer> HttpGet(int port, std::string_view target,
                                         const char* fromAddress = "127.0.0.1") {
  return HttpRequest(port, "GET", target, fromAddress);
}
