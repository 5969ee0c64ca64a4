// Runs the built courtwise-clip as a player would and checks what it writes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/match/match_clips.h"
#include "game/screens/speaker_joystick_test.h"
#include "game/sound/clip_format.h"
#include "game/sound/sound.h"
#include "game/sound/sound_file.h"
#include "platform/audio/riff_wave.h"
#include "tests/support/sim_platform.h"
#include "tools/clip_converter/clip_conversion.h"

namespace {

namespace fs = std::filesystem;
using testing_support::PcmFormat;

// exitCode stays -1 when the tool did not exit normally, for example when a signal ended it;
// errorText is everything it wrote to standard error.
struct ToolRun {
  int exitCode = -1;
  std::string errorText;
};

// A missing or unreadable file yields an empty vector rather than an error.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates or truncates the file; an empty vector leaves an empty file, which the "empty file" case
// relies on.
void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Samples that differ in every byte position, so a swapped or shifted byte shows.
std::vector<uint8_t> CountingSamples(size_t bytes) {
  std::vector<uint8_t> out(bytes);
  // For i = 0, 1, 2 this gives 0, 37, 74; from i = 251 on, i / 251 adds 1, 2 and so on to the
  // product before it is cut to a byte.
  for (size_t i = 0; i < bytes; ++i) out[i] = uint8_t(i * 37 + i / 251);
  return out;
}

class ClipConverterTest : public testing_support::SimPlatformTest {
 protected:
  // Runs the tool through the shell with both paths in single quotes and standard error sent to
  // stderr.txt in the game folder, which each run overwrites; the status is decoded with WIFEXITED
  // and WEXITSTATUS.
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
  // Covers 8 and 16 bits, one and two channels, and rates from 8000 to 192000. It also includes an
  // odd 801-byte body and bodies of a single frame: 4 bytes at 16-bit stereo and 2 bytes at 16-bit
  // mono.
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
    // The byte rate is recomputed from the format, e.g. 44100 × 2 × 16 / 8 = 176400 for the stereo
    // 16-bit case.
    EXPECT_EQ(back->format.avgBytesPerSec, c.rate * c.channels * c.bits / 8);
  }
}

TEST_F(ClipConverterTest, ConvertedClipLoadsThroughTheGamesLoaderWithItsSamples) {
  OpenSoundDevice();
  // 4410 bytes: a tenth of a second of 22050 Hz 16-bit mono, or 2205 samples.
  const std::vector<uint8_t> samples = CountingSamples(22050 * 2 / 10);
  // A writer's extra chunk before the data must not reach the clip.
  std::vector<uint8_t> wave = platform::BuildRiffWave(PcmFormat(22050, 1), samples);
  // A 12-byte LIST chunk: its id, size 3 little-endian, three payload bytes and a pad byte that
  // keeps the chunk even-sized.
  const std::vector<uint8_t> list{'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  wave.insert(wave.begin() + 36, list.begin(), list.end());
  // Bytes 4 to 7 hold the RIFF size little-endian; the low byte is raised by the 12 inserted bytes
  // so the outer size still covers the whole file.
  wave[4] = uint8_t(wave[4] + list.size());
  WriteFile(gameDir / "in.wav", wave);
  fs::create_directories(gameDir / "level1");
  ASSERT_EQ(Convert("to-clip", gameDir / "in.wav", gameDir / "level1" / "ball.vgz").exitCode, 0);

  // The name is given in mixed case with a backslash, while the file was written as
  // level1/ball.vgz, so loading succeeds only if the loader finds it under the lower-case path.
  EXPECT_TRUE(LoadSound3D(*ctx, "Level1\\Ball.vgz"));
  ASSERT_TRUE(ReadSoundFile(*ctx, "Level1\\Ball.vgz"));
  // The read keeps the clip header ahead of the samples, so the size is the header plus 4410 and
  // the samples start at clip::kHeaderSize, with none of the LIST bytes among them.
  ASSERT_EQ(ctx->FileBytesRead, clip::kHeaderSize + samples.size());
  EXPECT_TRUE(
      std::equal(samples.begin(), samples.end(), ctx->FileBuffer.begin() + clip::kHeaderSize));
}

TEST_F(ClipConverterTest, RefusesWhatItCannotConvertWithAMessageAndWritesNothing) {
  const std::vector<uint8_t> samples = CountingSamples(400);
  const std::vector<uint8_t> good = platform::BuildRiffWave(PcmFormat(22050, 1), samples);
  std::vector<uint8_t> truncated = good;
  // Dropping the last 10 bytes leaves the data chunk claiming more than the file holds.
  truncated.resize(good.size() - 10);
  std::vector<uint8_t> notRiff = good;
  notRiff[0] = 'X';
  platform::WaveFormat floatFormat = PcmFormat(22050, 1, 32);
  // Tags 3 and 0xFFFE are the WAVE format tags for IEEE float and WAVE_FORMAT_EXTENSIBLE.
  floatFormat.formatTag = 3;
  platform::WaveFormat extensible = PcmFormat(22050, 1);
  extensible.formatTag = 0xFFFE;

  struct Case {
    const char* what;
    std::vector<uint8_t> wave;
    const char* mentions;
  };
  // The 24-bit and 3-channel bodies are 402 bytes, a whole number of 3-byte and 6-byte frames (402
  // = 6 × 67), unlike 400, so only the format itself can cause those refusals.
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
    // Every refusal must leave no output file behind, not even an empty or partial one.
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
  // Three bytes, too few to be a clip.
  WriteFile(gameDir / "tiny.vgz", {1, 2, 3});

  struct Case {
    const char* command;
    fs::path in;
    fs::path out;
    const char* mentions;
  };
  // Inputs cover a clip missing its last byte, a wave given as a clip, missing files, the game
  // folder itself as input, outputs inside a folder that does not exist, and an unknown command.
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

TEST_F(ClipConverterTest, HugeInputIsRefusedBeforeItIsRead) {
  // Sparse files of a gigabyte: read whole they would take a gigabyte of memory.
  constexpr uintmax_t kGigabyte = uintmax_t(1) << 30;
  std::vector<uint8_t> waveHead =
      platform::BuildRiffWave(PcmFormat(22050, 1), CountingSamples(400));
  WriteFile(gameDir / "huge.wav", waveHead);
  // resize_file extends the file with zeros past its valid start, which most file systems store
  // sparsely.
  fs::resize_file(gameDir / "huge.wav", kGigabyte);
  WriteFile(gameDir / "huge.vgz", clip::BuildClipFile(PcmFormat(22050, 1), CountingSamples(400)));
  fs::resize_file(gameDir / "huge.vgz", kGigabyte);
  // Not even a RIFF header, so the size check must come before any look at the content.
  WriteFile(gameDir / "noise.wav", {'n', 'o', 'i', 's', 'e'});
  fs::resize_file(gameDir / "noise.wav", kGigabyte);

  struct Case {
    const char* command;
    const char* in;
    const char* mentions;
  };
  const std::vector<Case> cases{{"to-clip", "huge.wav", "too large to read"},
                                {"to-wave", "huge.vgz", "too large to read"},
                                {"to-clip", "noise.wav", "too large to read"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    // All three cases share the output name "out", which is checked absent after each.
    const ToolRun run = Convert(c.command, gameDir / c.in, gameDir / "out");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_NE(run.errorText.find(c.mentions), std::string::npos) << run.errorText;
    EXPECT_FALSE(fs::exists(gameDir / "out"));
  }
}

TEST_F(ClipConverterTest, ClipsPlacedInSpaceMustBeMono) {
  const std::vector<uint8_t> samples = CountingSamples(800);
  WriteFile(gameDir / "stereo.wav", platform::BuildRiffWave(PcmFormat(22050, 2), samples));
  WriteFile(gameDir / "mono.wav", platform::BuildRiffWave(PcmFormat(22050, 1), samples));
  fs::create_directories(gameDir / "level1");
  fs::create_directories(gameDir / "TestSpk");

  // apl1.vgz in level1 counts as placed in space, so a stereo source is refused; the same holds
  // for F_Left1.vgz in TestSpk.
  const ToolRun applause =
      Convert("to-clip", gameDir / "stereo.wav", gameDir / "level1" / "apl1.vgz");
  EXPECT_NE(applause.exitCode, 0);
  EXPECT_NE(applause.errorText.find("placed in space must be mono"), std::string::npos)
      << applause.errorText;
  EXPECT_FALSE(fs::exists(gameDir / "level1" / "apl1.vgz"));
  EXPECT_NE(
      Convert("to-clip", gameDir / "stereo.wav", gameDir / "TestSpk" / "F_Left1.vgz").exitCode, 0);

  EXPECT_EQ(Convert("to-clip", gameDir / "mono.wav", gameDir / "level1" / "apl1.vgz").exitCode, 0);
  // bgrn.vgz does not count as placed in space, so stereo is accepted there.
  EXPECT_EQ(Convert("to-clip", gameDir / "stereo.wav", gameDir / "level1" / "bgrn.vgz").exitCode,
            0);
  // Only the whole name counts, not its tail.
  EXPECT_EQ(Convert("to-clip", gameDir / "stereo.wav", gameDir / "level1" / "xapl1.vgz").exitCode,
            0);
}

// The rule's list of clips is the game's: the sound manifest's 3D entries and
// the clips the game's loaders make 3D sounds of.
TEST_F(ClipConverterTest, ClipsPlacedInSpaceAreThoseTheGameLoadsIn3D) {
  std::ifstream manifest(COURTWISE_SOUND_MANIFEST);
  ASSERT_TRUE(manifest);
  size_t spatial = 0;
  // Each manifest line is tab-separated, with the path first and then a field that reads "3d" for
  // clips placed in space; empty lines and lines starting with '#' are skipped.
  for (std::string line; std::getline(manifest, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::string path = line.substr(0, line.find('\t'));
    const std::string rest = line.substr(path.size() + 1);
    const bool is3d = rest.substr(0, rest.find('\t')) == "3d";
    EXPECT_EQ(clip_converter::PlacedInSpace(path), is3d) << path;
    spatial += is3d ? 1 : 0;
  }
  // The manifest is expected to list exactly eight spatial entries.
  EXPECT_EQ(spatial, 8u);

  OpenSoundDevice();
  // A default clip (22050 Hz mono, 100 ms) is written for each match clip so the game's loader can
  // run; the simulated device then shows whether each became a spatial buffer.
  for (size_t i = 0; i < kMatchClipCount; ++i) WriteClip(std::string(MatchClipName(i)));
  ASSERT_TRUE(LoadMatchClips(*ctx));
  for (size_t i = 0; i < kMatchClipCount; ++i) {
    const std::string name(MatchClipName(i));
    EXPECT_EQ(audio.Clip(name)->kind == platform::BufferKind::Spatial,
              clip_converter::PlacedInSpace(name))
        << name;
  }
  for (const SpeakerPlacement& place : kSpeakerPlacements) {
    EXPECT_TRUE(clip_converter::PlacedInSpace(place.clip)) << place.clip;
  }
}

}  // namespace
