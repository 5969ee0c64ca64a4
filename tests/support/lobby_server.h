#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace testing_support {

// A real courtwise-server for one test: on 127.0.0.1 and a free port the
// system chose, with a database of its own and no request limit, stopped
// when the test ends.
class LobbyServer {
 public:
  LobbyServer();
  ~LobbyServer();
  LobbyServer(const LobbyServer&) = delete;
  LobbyServer& operator=(const LobbyServer&) = delete;

  // "http://127.0.0.1:PORT"; empty when the server did not start.
  const std::string& BaseAddress() const { return base_; }

 private:
  pid_t pid_ = -1;
  std::filesystem::path folder_;
  std::string base_;
};

}  // namespace testing_support
