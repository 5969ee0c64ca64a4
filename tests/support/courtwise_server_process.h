#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace testing_support {

// The real courtwise-server, started by a test on a free port of 127.0.0.1
// with a database of its own and no rate limit, stopped when this object
// goes. Started() is false when the program could not be run or never said
// where it listens.
class CourtwiseServerProcess {
 public:
  CourtwiseServerProcess(const std::string& program, const std::filesystem::path& databasePath);
  ~CourtwiseServerProcess();
  CourtwiseServerProcess(const CourtwiseServerProcess&) = delete;
  CourtwiseServerProcess& operator=(const CourtwiseServerProcess&) = delete;

  bool Started() const { return !address_.empty(); }
  // "http://127.0.0.1:PORT"
  std::string BaseAddress() const { return "http://" + address_; }

 private:
  pid_t pid_ = -1;
  std::string address_;
};

}  // namespace testing_support
