/*
 * Checks platform::SpawnProgram and platform::ProgramEnded against small shell scripts written
 * into a temporary folder named after the test's process id. Each script sends one line to an
 * `out` file in that folder, and the test reads it back after polling ProgramEnded until the child
 * has finished. The cases cover a descriptor the caller left open across exec, missing or
 * non-executable files being refused with -1 at once, and a child that is still running being
 * reported as not ended.
 */
#include "platform/process/spawn.h"

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class SpawnTest : public ::testing::Test {
 protected:
  SpawnTest() {
    folder = fs::temp_directory_path() / ("courtwise-spawn-" + std::to_string(getpid()));
    fs::create_directories(folder);
  }
  ~SpawnTest() override { fs::remove_all(folder); }

  // A program that writes one line into `out` in the folder.
  fs::path WriteScript(const std::string& body) {
    const fs::path script = folder / "program";
    // The script's output goes into `out`, so Output() reads whatever its echo produced; the path
    // is single-quoted inside the script.
    std::ofstream(script) << "#!/bin/sh\n" << body << " > '" << (folder / "out").string() << "'\n";
    // Without the execute bit SpawnProgram refuses the file, as the non-runnable case below shows.
    fs::permissions(script, fs::perms::owner_all);
    return script;
  }
  bool WaitEnded(pid_t process) {
    // 500 polls of 10 ms give the child about five seconds before the test gives up.
    for (int i = 0; i < 500; ++i) {
      if (platform::ProgramEnded(process)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  std::string Output() {
    std::string line;
    std::getline(std::ifstream(folder / "out"), line);
    return line;
  }

  fs::path folder;
};

TEST_F(SpawnTest, RunsTheProgramWithoutTheCallersSockets) {
  // A socket the caller forgot to mark close-on-exec, on a number of its own.
  const int leaky = socket(AF_UNIX, SOCK_DGRAM, 0);
  ASSERT_GE(leaky, 0);
  // dup2 places the socket on a fixed number that the script can look for under /proc/$$/fd.
  ASSERT_EQ(dup2(leaky, 42), 42);
  close(leaky);
  // "$0": the program was started under the path it was given.
  const fs::path script = WriteScript(
      "if [ -e /proc/$$/fd/42 ]; then echo \"inherited $0\"; else echo \"closed $0\"; fi");
  const pid_t process = platform::SpawnProgram(script.string());
  ASSERT_GT(process, 0);
  ASSERT_TRUE(WaitEnded(process));
  // Closed only after the child ended, so descriptor 42 stayed open in the parent during the whole
  // spawn.
  close(42);
  EXPECT_EQ(Output(), "closed " + script.string());
  EXPECT_TRUE(platform::ProgramEnded(process));  // collected once, still ended
}

TEST_F(SpawnTest, AMissingProgramIsReportedAtOnce) {
  EXPECT_EQ(platform::SpawnProgram((folder / "Voxrelay").string()), -1);
  const fs::path notRunnable = folder / "Voxrelay";
  // The file exists now but has no execute bit, so spawning it must fail as well.
  std::ofstream(notRunnable) << "not a program";
  EXPECT_EQ(platform::SpawnProgram(notRunnable.string()), -1);
}

TEST_F(SpawnTest, ARunningProgramIsNotCollected) {
  const pid_t process = platform::SpawnProgram(WriteScript("sleep 0.3; echo done").string());
  ASSERT_GT(process, 0);
  // Checked right after spawning, well inside the script's 0.3 s sleep.
  EXPECT_FALSE(platform::ProgramEnded(process));
  ASSERT_TRUE(WaitEnded(process));
  EXPECT_EQ(Output(), "done");
}

}  // namespace
