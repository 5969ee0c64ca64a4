// Whether a save survives a power cut depends on calls the file system makes
// no promise to show afterwards, so this test watches them: the program's own
// fsync and rename stand in front of the C library's and note each call.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/context/game_context.h"
#include "tests/match/match_fixture.h"

namespace {

bool recording = false;
std::vector<std::string> events;

std::string PathOf(int descriptor) {
  char path[PATH_MAX] = {};
  const std::string link = "/proc/self/fd/" + std::to_string(descriptor);
  const ssize_t length = readlink(link.c_str(), path, sizeof(path) - 1);
  return length > 0 ? std::string(path, size_t(length)) : std::string();
}

}  // namespace

extern "C" int fsync(int descriptor) {
  using Fsync = int (*)(int);
  static const auto real = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
  if (recording) events.push_back("fsync " + PathOf(descriptor));
  return real(descriptor);
}

extern "C" int rename(const char* from, const char* to) {
  using Rename = int (*)(const char*, const char*);
  static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
  if (recording) events.push_back(std::string("rename ") + from + " " + to);
  return real(from, to);
}

namespace match_test {
namespace {

using SavedMatchDurabilityTest = MatchTest;

TEST_F(SavedMatchDurabilityTest, TheSaveIsOnDiskBeforeAndAfterItReplacesTheOldOne) {
  StartMatch(2);
  SettleAnnouncements();
  const std::string folder = std::filesystem::canonical(gameDir).string();
  events.clear();
  recording = true;
  Press(kF2);
  recording = false;
  ASSERT_TRUE(ctx->EndedBySaving);

  // The temporary file's data, then the rename, then the folder that holds it.
  ASSERT_EQ(events.size(), 3u) << ::testing::PrintToString(events);
  const std::string temporary = events[0].substr(std::string("fsync ").size());
  EXPECT_EQ(std::filesystem::path(temporary).parent_path(), folder);
  EXPECT_NE(temporary, folder + "/game.dat");
  EXPECT_EQ(events[1].rfind("rename ", 0), 0u);
  EXPECT_NE(events[1].find(std::string(" ") + gameDir.string() + "/game.dat"), std::string::npos)
      << events[1];
  EXPECT_EQ(events[2], "fsync " + folder);
}

}  // namespace
}  // namespace match_test
