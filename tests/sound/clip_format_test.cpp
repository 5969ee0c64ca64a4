/*
 * Checks the clip file format. The head scramble must be a reversible reordering, BuildClipFile
 * must write a RIFF header with the samples unchanged behind it, and a clip too small to cover the
 * scrambled head is padded to that size.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <set>

#include "game/sound/clip_format.h"
#include "tests/support/sim_platform.h"

namespace {

TEST(ClipFormat, ScrambleMovesEveryHeadByteAndUnscrambleRestoresIt) {
  std::array<uint8_t, clip::kScrambledSize> bytes;
  // The bytes 0, 1, 2 and so on are all distinct, so an unchanged set size after scrambling proves
  // that no byte was lost or duplicated, only moved.
  std::iota(bytes.begin(), bytes.end(), uint8_t(0));
  const auto natural = bytes;
  clip::ScrambleHead(bytes);
  EXPECT_EQ(std::set<uint8_t>(bytes.begin(), bytes.end()).size(), clip::kScrambledSize);
  EXPECT_NE(bytes, natural);
  clip::UnscrambleHead(bytes);
  EXPECT_EQ(bytes, natural);
}

TEST(ClipFormat, BuiltFileCarriesHeaderFieldsAndSamplesAfterUnscrambling) {
  const auto format = testing_support::PcmFormat(22050, 2);
  const std::vector<uint8_t> samples = testing_support::ToneSamples(22050, 2, 10);
  std::vector<uint8_t> file = clip::BuildClipFile(format, samples);
  ASSERT_EQ(file.size(), clip::kHeaderSize + samples.size());
  // The head reads as RIFF with its format fields only after it has been unscrambled.
  clip::UnscrambleHead(std::span<uint8_t, clip::kScrambledSize>(file.data(), clip::kScrambledSize));
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
  const clip::Header header =
      clip::ReadHeader(std::span<const uint8_t, clip::kHeaderSize>(file.data(), clip::kHeaderSize));
  EXPECT_EQ(header.format.channels, 2);
  EXPECT_EQ(header.format.samplesPerSec, 22050u);
  EXPECT_EQ(header.format.blockAlign, 4);
  EXPECT_EQ(header.format.bitsPerSample, 16);
  EXPECT_EQ(header.dataLength, samples.size());
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), file.begin() + clip::kHeaderSize));
}

TEST(ClipFormat, TinyClipIsPaddedSoItsHeadCanBeScrambled) {
  const std::vector<uint8_t> samples{1, 2};
  const std::vector<uint8_t> file =
      clip::BuildClipFile(testing_support::PcmFormat(8000, 1), samples);
  EXPECT_EQ(file.size(), clip::kScrambledSize);
}

}  // namespace
