// Runs the built courtwise-clip as a player would and checks what it writes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/sound/clip_format.h"
#include "game/sound/sound.h"
#include "game/sound/sound_file.h"
#include "platform/audio/riff_wave.h"
#include "tests/support/sim_platform.h"

namespace {

namespace fs = std::filesystem;
using testing_support::PcmFormat;

struct ToolRun {
  int exitCode = -1;
  std::string errorText;
};

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Samples that differ in every byte position, so a swapped or shifted byte shows.
std::vector<uint8_t> CountingSamples(size_t bytes) {
  std::vector<uint8_t> out(bytes);
  for (size_t i = 0; i < bytes; ++i) out[i] = uint8_t(i * 37 + i / 251);
  return out;
}

class ClipConverterTest : public testing_support::SimPlatformTest {
 protected:
  ToolRun Convert(const std::string& command, const fs::path& in, const fs::path& out) {
    const fs::path errors = gameDir / "stderr.txt";
    const std::string line = std::string(COURTWISE_CLIP_BINARY) + " " + command + " '" +
                             in.string() + "' '" + out.string() + "' 2>'" + errors.string() + "'";
    const int status = std::system(line.c_str());
    const std::vector<uint8_t> text = ReadBytes(errors);
    return ToolRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                   std::string(text.begin(), text.end())};
  }
};

TEST_F(ClipConverterTest, WaveToClipAndBackKeepsEverySampleAndTheFormat) {
  struct Case {
    uint32_t rate;
    uint16_t channels;
    uint16_t bits;
    size_t sampleBytes;
  };
  const std::vector<Case> cases{{8000, 1, 8, 801},    {22050, 1, 16, 4410}, {44100, 2, 16, 17640},
                                {192000, 2, 8, 3840}, {11025, 2, 16, 4},    {48000, 1, 16, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " ch, " +
                 std::to_string(c.bits) + " bit");
    const std::vector<uint8_t> samples = CountingSamples(c.sampleBytes);
    WriteFile(gameDir / "in.wav",
              platform::BuildRiffWave(PcmFormat(c.rate, c.channels, c.bits), samples));
    ASSERT_EQ(Convert("to-clip", gameDir / "in.wav", gameDir / "mine.vgz").exitCode, 0);
    ASSERT_EQ(Convert("to-wave", gameDir / "mine.vgz", gameDir / "back.wav").exitCode, 0);

    const auto back = platform::ReadRiffWaveFile((gameDir / "back.wav").string());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->samples, samples);
    EXPECT_EQ(back->format.samplesPerSec, c.rate);
    EXPECT_EQ(back->format.channels, c.channels);
    EXPECT_EQ(back->format.bitsPerSample, c.bits);
    EXPECT_EQ(back->format.avgBytesPerSec, c.rate * c.channels * c.bits / 8);
  }
}

TEST_F(ClipConverterTest, ConvertedClipLoadsThroughTheGamesLoaderWithItsSamples) {
  OpenSoundDevice();
  const std::vector<uint8_t> samples = CountingSamples(22050 * 2 / 10);
  // A writer's extra chunk before the data must not reach the clip.
  std::vector<uint8_t> wave = platform::BuildRiffWave(PcmFormat(22050, 1), samples);
  const std::vector<uint8_t> list{'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  wave.insert(wave.begin() + 36, list.begin(), list.end());
  wave[4] = uint8_t(wave[4] + list.size());
  WriteFile(gameDir / "in.wav", wave);
  fs::create_directories(gameDir / "level1");
  ASSERT_EQ(Convert("to-clip", gameDir / "in.wav", gameDir / "level1" / "ball.vgz").exitCode, 0);

  EXPECT_TRUE(LoadSound3D(*ctx, "Level1\\Ball.vgz"));
  ASSERT_TRUE(ReadSoundFile(*ctx, "Level1\\Ball.vgz"));
  ASSERT_EQ(ctx->FileBytesRead, clip::kHeaderSize + samples.size());
  EXPECT_TRUE(
      std::equal(samples.begin(), samples.end(), ctx->FileBuffer.begin() + clip::kHeaderSize));
}

TEST_F(ClipConverterTest, RefusesWhatItCannotConvertWithAMessageAndWritesNothing) {
  const std::vector<uint8_t> samples = CountingSamples(400);
  const std::vector<uint8_t> good = platform::BuildRiffWave(PcmFormat(22050, 1), samples);
  std::vector<uint8_t> truncated = good;
  truncated.resize(good.size() - 10);
  std::vector<uint8_t> notRiff = good;
  notRiff[0] = 'X';
  platform::WaveFormat floatFormat = PcmFormat(22050, 1, 32);
  floatFormat.formatTag = 3;
  platform::WaveFormat extensible = PcmFormat(22050, 1);
  extensible.formatTag = 0xFFFE;

  struct Case {
    const char* what;
    std::vector<uint8_t> wave;
    const char* mentions;
  };
  const std::vector<Case> cases{
      {"not RIFF", notRiff, "RIFF"},
      {"truncated", truncated, "truncated"},
      {"float", platform::BuildRiffWave(floatFormat, samples), "PCM"},
      {"extensible", platform::BuildRiffWave(extensible, samples), "plain 16-bit PCM"},
      {"24 bit", platform::BuildRiffWave(PcmFormat(22050, 1, 24), CountingSamples(402)), "24-bit"},
      {"3 channels", platform::BuildRiffWave(PcmFormat(22050, 3, 16), CountingSamples(402)),
       "3 channels"},
      {"rate 0", platform::BuildRiffWave(PcmFormat(0, 1, 16), samples), "rate 0"},
      {"rate above 192000", platform::BuildRiffWave(PcmFormat(192001, 1, 16), samples), "192000"},
      {"no samples", platform::BuildRiffWave(PcmFormat(22050, 1), {}), "no samples"},
      {"empty file", {}, "RIFF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(gameDir / "bad.wav", c.wave);
    const ToolRun run = Convert("to-clip", gameDir / "bad.wav", gameDir / "bad.vgz");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.errorText.find(c.mentions), std::string::npos) << run.errorText;
    EXPECT_FALSE(fs::exists(gameDir / "bad.vgz"));
  }
}

TEST_F(ClipConverterTest, RefusesBrokenClipsMissingFilesAndUnwritableOutput) {
  const std::vector<uint8_t> samples = CountingSamples(400);
  const std::vector<uint8_t> good = clip::BuildClipFile(PcmFormat(22050, 1), samples);
  std::vector<uint8_t> truncated = good;
  truncated.resize(good.size() - 1);
  WriteFile(gameDir / "good.vgz", good);
  WriteFile(gameDir / "truncated.vgz", truncated);
  WriteFile(gameDir / "plain.wav", platform::BuildRiffWave(PcmFormat(22050, 1), samples));
  WriteFile(gameDir / "tiny.vgz", {1, 2, 3});

  struct Case {
    const char* command;
    fs::path in;
    fs::path out;
    const char* mentions;
  };
  const std::vector<Case> cases{
      {"to-wave", gameDir / "truncated.vgz", gameDir / "out.wav", "truncated"},
      {"to-wave", gameDir / "plain.wav", gameDir / "out.wav", "not a clip file"},
      {"to-wave", gameDir / "tiny.vgz", gameDir / "out.wav", "too short"},
      {"to-wave", gameDir / "missing.vgz", gameDir / "out.wav", "cannot read"},
      {"to-clip", gameDir / "missing.wav", gameDir / "out.vgz", "cannot read"},
      {"to-clip", gameDir, gameDir / "out.vgz", "cannot read"},
      {"to-clip", gameDir / "plain.wav", gameDir / "no-such-folder" / "out.vgz", "cannot write"},
      {"to-wave", gameDir / "good.vgz", gameDir / "no-such-folder" / "out.wav", "cannot write"},
      {"to-mp3", gameDir / "plain.wav", gameDir / "out.vgz", "unknown command"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.in.filename().string());
    const ToolRun run = Convert(c.command, c.in, c.out);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.errorText.find(c.mentions), std::string::npos) << run.errorText;
    EXPECT_FALSE(fs::exists(c.out));
  }
}

}  // namespace
