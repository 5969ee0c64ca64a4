/*
 * Checks ReadSoundFile, which reads a clip named the game's way into the context's reused
 * FileBuffer and sets FileBytesRead, along with LoadSound built on top of it. The tests cover how
 * names map to files, which sizes and file kinds are refused, and what the buffer still holds
 * after a shorter read.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "game/sound/clip_format.h"
#include "game/sound/sound.h"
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

// The buffer is not cleared between reads. After the 60-byte file, bytes 0 to 59 are new and byte
// 60 onward still holds the 200-byte file; only FileBytesRead tells them apart.
TEST_F(ReadSoundFileTest, SecondLoadOverwritesFromByteZeroAndLeavesTheTail) {
  WriteBytes("long.vgz", std::vector<uint8_t>(200, 0xAA));
  WriteBytes("short.vgz", std::vector<uint8_t>(60, 0x55));
  ASSERT_TRUE(ReadSoundFile(*ctx, "long.vgz"));
  ASSERT_TRUE(ReadSoundFile(*ctx, "short.vgz"));
  EXPECT_EQ(ctx->FileBytesRead, 60u);
  EXPECT_EQ(ctx->FileBuffer[55], 0x55);
  EXPECT_EQ(ctx->FileBuffer[60], 0xAA);
}

// Opening a FIFO for reading blocks until a writer appears, so this test would hang unless the
// loader refuses the pipe without waiting.
TEST_F(ReadSoundFileTest, PipeNamedLikeAClipIsRefusedWithoutWaitingForAWriter) {
  std::filesystem::create_directories(gameDir / "level1");
  ASSERT_EQ(mkfifo((gameDir / "level1" / "ball.vgz").c_str(), 0600), 0);
  EXPECT_FALSE(ReadSoundFile(*ctx, "level1\\ball.vgz"));
  OpenSoundDevice();
  EXPECT_FALSE(LoadSound(*ctx, "level1\\ball.vgz"));
}

TEST_F(ReadSoundFileTest, FileTooShortForTheHeadIsRefusedWhateverWasReadBefore) {
  OpenSoundDevice();
  // A good clip, and files cut from it that end inside its 50-byte head: the
  // missing bytes of the head would otherwise come from the good one.
  const std::vector<uint8_t> good =
      clip::BuildClipFile(testing_support::PcmFormat(22050, 1), std::vector<uint8_t>(2, 0));
  ASSERT_EQ(good.size(), clip::kScrambledSize);
  WriteBytes("good.vgz", good);
  // Each cut file is loaded right after the good clip, so the buffer past the cut still holds the
  // good clip's bytes when LoadSound checks the head.
  for (size_t length = clip::kHeaderSize; length < clip::kScrambledSize; ++length) {
    SCOPED_TRACE(length);
    WriteBytes("cut.vgz", std::vector<uint8_t>(good.begin(), good.begin() + long(length)));
    ASSERT_TRUE(LoadSound(*ctx, "good.vgz"));
    EXPECT_FALSE(LoadSound(*ctx, "cut.vgz"));
  }
}

}  // namespace
