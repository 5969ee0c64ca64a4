#include <gtest/gtest.h>

#include "game/sound/clip_format.h"
#include "game/sound/sound_file.h"
#include "tests/support/sim_platform.h"

namespace {

using ReadSoundFileTest = testing_support::SimPlatformTest;

TEST_F(ReadSoundFileTest, NameWithBackslashesAndCapitalsFindsTheLowerCaseFile) {
  WriteClip("Level1\\Ball.vgz");
  EXPECT_TRUE(std::filesystem::exists(gameDir / "level1" / "ball.vgz"));
  ASSERT_TRUE(ReadSoundFile(*ctx, "Level1\\Ball.vgz"));
  EXPECT_EQ(std::string(ctx->FileBuffer.begin(), ctx->FileBuffer.begin() + 4), "RIFF");
}

TEST_F(ReadSoundFileTest, MissingEmptyOrOverlongNamesFail) {
  WriteBytes("empty.vgz", {});
  EXPECT_FALSE(ReadSoundFile(*ctx, "missing.vgz"));
  EXPECT_FALSE(ReadSoundFile(*ctx, "empty.vgz"));
  EXPECT_FALSE(ReadSoundFile(*ctx, std::string(1000, 'a')));
  EXPECT_FALSE(ReadSoundFile(*ctx, ""));  // the game folder itself
}

TEST_F(ReadSoundFileTest, FileLongerThanTheBufferIsCutAtTenMillionBytes) {
  WriteBytes("big.vgz", std::vector<uint8_t>(kFileBufferSize + 123, 7));
  ASSERT_TRUE(ReadSoundFile(*ctx, "big.vgz"));
  EXPECT_EQ(ctx->FileBytesRead, kFileBufferSize);
}

TEST_F(ReadSoundFileTest, SecondLoadOverwritesFromByteZeroAndLeavesTheTail) {
  WriteBytes("long.vgz", std::vector<uint8_t>(200, 0xAA));
  WriteBytes("short.vgz", std::vector<uint8_t>(60, 0x55));
  ASSERT_TRUE(ReadSoundFile(*ctx, "long.vgz"));
  ASSERT_TRUE(ReadSoundFile(*ctx, "short.vgz"));
  EXPECT_EQ(ctx->FileBytesRead, 60u);
  EXPECT_EQ(ctx->FileBuffer[55], 0x55);
  EXPECT_EQ(ctx->FileBuffer[60], 0xAA);
}

}  // namespace
