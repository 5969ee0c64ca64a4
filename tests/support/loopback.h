#pragma once

#include <unistd.h>

#include <string>
#include <utility>

namespace testing_support {

// Two loopback addresses of this test process alone, 127.X.Y.2 and
// 127.X.Y.3 with X.Y taken from the process id, so that two games of one
// test can each listen on the partner link's fixed ports while other test
// processes do the same beside them. Linux answers on all of 127.0.0.0/8
// without any set-up.
inline std::pair<std::string, std::string> LoopbackPair() {
  const unsigned pid = unsigned(::getpid());
  const std::string prefix =
      "127." + std::to_string(1 + (pid >> 8) % 255) + "." + std::to_string(pid & 0xff) + ".";
  return {prefix + "2", prefix + "3"};
}

}  // namespace testing_support
