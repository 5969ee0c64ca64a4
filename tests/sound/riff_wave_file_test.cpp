#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/audio/riff_wave.h"
#include "tests/support/sim_platform.h"

namespace {

using RiffWaveFileTest = testing_support::SimPlatformTest;

TEST_F(RiffWaveFileTest, TheWavePlayerReadsOnlyARegularFileOfBoundedSizeWithAWaveHead) {
  const std::vector<uint8_t> wave = platform::BuildRiffWave(testing_support::PcmFormat(22050, 1),
                                                            std::vector<uint8_t>(400, 0x40));
  WriteBytes("game\\say_config_first.wav", wave);
  const std::string path = (gameDir / "game" / "say_config_first.wav").string();
  ASSERT_TRUE(platform::ReadRiffWaveFile(path));

  // A sparse file of two gigabytes behind a good head would take two
  // gigabytes of memory and half a minute if read whole.
  std::filesystem::resize_file(path, uintmax_t(2) << 30);
  EXPECT_FALSE(platform::ReadRiffWaveFile(path));

  std::filesystem::remove(path);
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  EXPECT_FALSE(platform::ReadRiffWaveFile(path));
  EXPECT_FALSE(audio.PlayWaveFile(path, true));
}

}  // namespace
