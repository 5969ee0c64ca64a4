// Checks the sound tree the build made in the game folder, entry by entry of
// the manifest, through the game's own loader.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/sound/clip_format.h"
#include "game/sound/sound.h"
#include "game/sound/sound_file.h"
#include "platform/audio/riff_wave.h"
#include "tests/support/sim_platform.h"

namespace {

namespace fs = std::filesystem;

// One manifest line holds seven tab-separated fields, in this order: path, load kind (wave, 3d,
// rate, or anything else for a plain load), sample rate, channel count, play mode such as loop,
// source such as voice or effect, and recipe.
struct Entry {
  std::string path, load;
  uint32_t rate = 0;
  uint16_t channels = 0;
  std::string play, source, recipe;
};

// Skips blank lines and lines starting with '#'. A line without exactly seven fields is reported
// as a failure and skipped, and a non-numeric rate or channel field makes std::stoul throw. A
// manifest that cannot be opened yields no entries, which makes SetUp fail.
std::vector<Entry> ReadManifest() {
  std::ifstream in(COURTWISE_SOUND_MANIFEST);
  std::vector<Entry> entries;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> fields;
    std::stringstream split(line);
    for (std::string field; std::getline(split, field, '\t');) fields.push_back(field);
    if (fields.size() != 7) {
      ADD_FAILURE() << "malformed manifest line: " << line;
      continue;
    }
    entries.push_back(Entry{fields[0], fields[1], uint32_t(std::stoul(fields[2])),
                            uint16_t(std::stoul(fields[3])), fields[4], fields[5], fields[6]});
  }
  return entries;
}

// The name as the game's code writes it: backslashes between folders.
std::string GameName(const std::string& path) {
  // For example, level1/ball.vgz becomes level1\ball.vgz.
  std::string name = path;
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

// One channel's samples as floats in -1..1.
using Channel = std::vector<double>;

// Reads the bytes as 16-bit little-endian frames, with channel c at offset c·2 in each block of
// blockAlign bytes, and drops a trailing partial frame. Dividing by 32768 maps 0x8000 (-32768) to
// -1.0 and 0x7FFF to just under 1.
std::vector<Channel> Decode(const platform::WaveFormat& format, std::span<const uint8_t> bytes) {
  std::vector<Channel> channels(format.channels);
  const size_t frames = bytes.size() / format.blockAlign;
  for (size_t f = 0; f < frames; ++f) {
    for (uint16_t c = 0; c < format.channels; ++c) {
      const uint8_t* p = bytes.data() + f * format.blockAlign + c * 2;
      channels[c].push_back(int16_t(p[0] | p[1] << 8) / 32768.0);
    }
  }
  return channels;
}

double Rms(std::span<const double> samples) {
  double sum = 0;
  for (double s : samples) sum += s * s;
  // An empty channel gives 0 instead of a division by zero.
  return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

double Peak(const Channel& samples) {
  double peak = 0;
  for (double s : samples) peak = std::max(peak, std::abs(s));
  return peak;
}

// Levels are clamped at 1e-9, so silence reads as -180 dB instead of minus infinity; a level of
// 0.5 gives about -6 dB.
double Db(double level) {
  return 20 * std::log10(std::max(level, 1e-9));
}

class SoundTreeTest : public testing_support::SimPlatformTest {
 protected:
  // Points the game's base path at the built folder, with a trailing slash so that game names can
  // be appended directly. A failed ASSERT here ends the test before any check runs.
  void SetUp() override {
    const char* dir = std::getenv("COURTWISE_GAME_DIR");
    ASSERT_NE(dir, nullptr) << "COURTWISE_GAME_DIR names the built game folder";
    treeDir = dir;
    ctx->BasePath = treeDir.string() + "/";
    OpenSoundDevice();
    entries = ReadManifest();
    ASSERT_FALSE(entries.empty());
  }

  // The clip's samples, read through the game's loader; empty when it cannot be read.
  std::vector<Channel> ClipSamples(const Entry& entry, platform::WaveFormat* format = nullptr) {
    if (!ReadSoundFile(*ctx, GameName(entry.path)) || ctx->FileBytesRead < clip::kHeaderSize)
      return {};
    const clip::Header header = clip::ReadHeader(
        std::span<const uint8_t, clip::kHeaderSize>(ctx->FileBuffer.data(), clip::kHeaderSize));
    if (format) *format = header.format;
    // Decodes the smaller of the declared data length and the bytes actually read, so a header
    // that claims more data than the buffer holds is never read past.
    const size_t available = ctx->FileBytesRead - clip::kHeaderSize;
    return Decode(header.format,
                  std::span<const uint8_t>(ctx->FileBuffer.data() + clip::kHeaderSize,
                                           std::min<size_t>(header.dataLength, available)));
  }

  std::vector<Channel> Samples(const Entry& entry) {
    // Wave entries are plain RIFF files read straight from the tree; every other kind goes through
    // the game's loader.
    if (entry.load != "wave") return ClipSamples(entry);
    const auto wave = platform::ReadRiffWaveFile((treeDir / entry.path).string());
    return wave ? Decode(wave->format, wave->samples) : std::vector<Channel>{};
  }

  const Entry& Named(const std::string& path) {
    for (const Entry& e : entries) {
      if (e.path == path) return e;
    }
    // An unlisted path throws, and gtest reports that as a failure of the running test.
    throw std::runtime_error(path + " is not in the manifest");
  }

  fs::path treeDir;
  std::vector<Entry> entries;
};

TEST_F(SoundTreeTest, EveryClipLoadsThroughTheGamesLoaderWithTheFormatOfItsEntry) {
  for (const Entry& entry : entries) {
    if (entry.load == "wave") continue;
    SCOPED_TRACE(entry.path);
    ASSERT_TRUE(fs::exists(treeDir / entry.path));
    const std::string name = GameName(entry.path);
    // Loads with the loader that matches the entry's kind, then releases the sound. The final
    // LiveBuffers check shows that every release freed its buffer.
    Sound sound = entry.load == "3d"     ? LoadSound3D(*ctx, name)
                  : entry.load == "rate" ? LoadSoundVariableRate(*ctx, name)
                                         : LoadSound(*ctx, name);
    EXPECT_TRUE(sound);
    SoundRelease(sound);

    ASSERT_TRUE(ReadSoundFile(*ctx, name));
    ASSERT_GE(ctx->FileBytesRead, clip::kHeaderSize);
    const clip::Header header = clip::ReadHeader(
        std::span<const uint8_t, clip::kHeaderSize>(ctx->FileBuffer.data(), clip::kHeaderSize));
    EXPECT_TRUE(platform::IsPlayableFormat(header.format));
    EXPECT_EQ(header.format.samplesPerSec, entry.rate);
    EXPECT_EQ(header.format.channels, entry.channels);
    EXPECT_EQ(header.format.bitsPerSample, 16);
    EXPECT_GT(header.dataLength, 0u);
    // The declared data length must match the bytes after the header exactly, with nothing
    // trailing and nothing missing.
    EXPECT_EQ(header.dataLength, ctx->FileBytesRead - clip::kHeaderSize);
    if (entry.load == "3d") {
      EXPECT_EQ(header.format.channels, 1) << "3D sounds must be mono";
    }
  }
  EXPECT_EQ(audio.LiveBuffers(), 0u);
}

TEST_F(SoundTreeTest, PlainWaveFilesAreOrdinaryRiffWave) {
  std::set<std::string> waves;
  for (const Entry& entry : entries) {
    if (entry.load != "wave") continue;
    SCOPED_TRACE(entry.path);
    waves.insert(entry.path);
    const auto wave = platform::ReadRiffWaveFile((treeDir / entry.path).string());
    ASSERT_TRUE(wave) << "not a RIFF WAVE file";
    EXPECT_TRUE(platform::IsPlayableFormat(wave->format));
    EXPECT_FALSE(wave->samples.empty());
  }
  // Exactly these three entries, and no others, may be plain wave files.
  EXPECT_EQ(waves, (std::set<std::string>{"game/say_config_first.wav", "level3/reminder.wav",
                                          "level3/new_list.wav"}));
}

// The loop point must not click: the step from the last sample to the first is
// compared with the steps between neighbouring samples around it and in the
// whole clip.
TEST_F(SoundTreeTest, LoopsRunSeamlesslyFromTheirEndIntoTheirStart) {
  int loops = 0;
  for (const Entry& entry : entries) {
    if (entry.play != "loop") continue;
    SCOPED_TRACE(entry.path);
    ++loops;
    const std::vector<Channel> channels = Samples(entry);
    ASSERT_EQ(channels.size(), entry.channels);
    for (const Channel& x : channels) {
      // The clip must last at least a tenth of a second, so that the windows of rate/100 steps at
      // each end fit inside it.
      ASSERT_GT(x.size(), entry.rate / 10);
      const double jump = std::abs(x.back() - x.front());
      std::vector<double> steps;
      for (size_t i = 1; i < x.size(); ++i) steps.push_back(std::abs(x[i] - x[i - 1]));
      // near is 10 ms of samples, which is 220 at 22050 Hz. around holds the last 220 steps before
      // the loop point and the first 220 after it.
      const size_t near = entry.rate / 100;
      std::vector<double> around(steps.end() - near, steps.end());
      around.insert(around.end(), steps.begin(), steps.begin() + near);
      std::sort(steps.begin(), steps.end());
      // This is the 99th-percentile step; of 10000 steps, it is the one at sorted index 9900.
      const double typicalStep = steps[steps.size() * 99 / 100];
      // The wrap-around step must stay within four times the RMS step near the seam and within the
      // clip's 99th-percentile step. The 1e-4 allowance lets a perfectly flat stretch pass.
      EXPECT_LE(jump, 4 * Rms(around) + 1e-4) << "a click at the loop point";
      EXPECT_LE(jump, typicalStep + 1e-4) << "the loop point jumps further than the clip ever does";
      EXPECT_GT(Db(Rms(x)), -45) << "a silent loop";
    }
  }
  // At least six loop entries must be checked, so a filter that matches nothing cannot pass.
  EXPECT_GE(loops, 6);
}

TEST_F(SoundTreeTest, VoicesAreClearUnclippedAndShortEnoughToChain) {
  struct Limit {
    std::regex names;
    double seconds;
  };
  // Numbers and letters are chained into scores and logins; menu items follow
  // each other as the player scrolls.
  const std::vector<Limit> limits{
      {std::regex(R"(score/([0-9]|[a-z])\.vgz)"), 0.8},
      {std::regex(R"(score/[0-9]+\.vgz|level1/[0-9]+\.vgz)"), 0.9},
      {std::regex(R"(level1/(g[0-9]+|s[0-9]|serv[12]|out|drawn|win[12]|won_set|lose_set)\.vgz)"),
       2.0},
      {std::regex(R"(level2/(serv2|win2|lose_set)\.vgz)"), 2.0},
      {std::regex(
           R"(menu/(?!arrows).*|difficulty/(?!difficulty_arrows).*|levels/[12]\.vgz|testspk/.*|level6/(?!return_to_menu).*)"),
       3.0},
      {std::regex(R"(help/.*)"), 30.0},
      {std::regex(".*"), 15.0},
  };
  int voices = 0;
  for (const Entry& entry : entries) {
    if (entry.source != "voice") continue;
    SCOPED_TRACE(entry.path);
    ++voices;
    const std::vector<Channel> channels = Samples(entry);
    ASSERT_FALSE(channels.empty());
    const Channel& x = channels[0];
    // Only the first channel is measured; its length in seconds is its frame count over the
    // manifest rate.
    const double seconds = double(x.size()) / entry.rate;
    // find_if takes the first pattern that matches the whole path, so order matters. A
    // single-digit or single-letter score clip gets 0.8 s before the 0.9 s rule applies, and the
    // final ".*" gives every other voice 15 s.
    const auto limit = std::find_if(limits.begin(), limits.end(), [&](const Limit& l) {
      return std::regex_match(entry.path, l.names);
    });
    EXPECT_LE(seconds, limit->seconds) << "too long";
    EXPECT_LT(Peak(x), 0.9) << "too close to clipping";
    EXPECT_GT(Db(Rms(x)), -26) << "too quiet";
    // The first sample above 0.01, about -40 dB, must come within 60 ms. A clip that never rises
    // above that level counts its whole length as the delay.
    const auto firstSound =
        std::find_if(x.begin(), x.end(), [](double s) { return std::abs(s) > 0.01; });
    EXPECT_LT(double(firstSound - x.begin()) / entry.rate, 0.06) << "starts late";
  }
  EXPECT_GT(voices, 150);
}

TEST_F(SoundTreeTest, EffectsAreAudibleAndUnclipped) {
  for (const Entry& entry : entries) {
    if (entry.source != "effect") continue;
    SCOPED_TRACE(entry.path);
    for (const Channel& x : Samples(entry)) {
      EXPECT_LT(Peak(x), 0.9);
      // Each channel's peak must lie between -24 dB (about 0.063) and 0.9.
      EXPECT_GT(Db(Peak(x)), -24);
    }
  }
}

// A voice at full volume must stand well clear of the sound that loops under it.
TEST_F(SoundTreeTest, VoicesStandOutAboveTheBackgroundsTheyArePlayedOver) {
  const double court = Db(Rms(Samples(Named("level1/bgrn.vgz"))[0]));
  const double menuMusic = Db(Rms(Samples(Named("menu/bgrn.vgz"))[0]));
  for (const Entry& entry : entries) {
    if (entry.source != "voice") continue;
    SCOPED_TRACE(entry.path);
    const double voice = Db(Rms(Samples(entry)[0]));
    // Levels compare the RMS of the first channel only. A voice must be 10 dB above the court
    // background and 8 dB above the menu music.
    EXPECT_GE(voice - court, 10.0);
    EXPECT_GE(voice - menuMusic, 8.0);
  }
  // Pausing a partner match says so while the pause music starts.
  const double pauseMusic = Db(Rms(Samples(Named("game/pause.vgz"))[0]));
  EXPECT_GE(Db(Rms(Samples(Named("level2/pause.vgz"))[0])) - pauseMusic, 6.0);
}

TEST_F(SoundTreeTest, TheMatchesRateControlledClipsAreMonoAtTheRateTheMatchAssumes) {
  // The match plays them at 22000 to 30000 samples per second.
  for (const char* path : {"level1/ball.vgz", "level1/run.vgz"}) {
    const Entry& entry = Named(path);
    EXPECT_EQ(entry.load, "rate") << path;
    EXPECT_EQ(entry.rate, 22050u) << path;
    EXPECT_EQ(entry.channels, 1) << path;
    EXPECT_EQ(entry.play, "loop") << path;
  }
}

TEST_F(SoundTreeTest, NumberedFamiliesAreComplete) {
  std::set<std::string> names;
  for (const Entry& e : entries) names.insert(e.path);
  std::vector<std::string> expected;
  const auto add = [&](const std::string& prefix, int from, int to) {
    for (int i = from; i <= to; ++i) expected.push_back(prefix + std::to_string(i) + ".vgz");
  };
  // Each missing name in the numbered families, such as help/level1/1.vgz to 20.vgz or
  // score/30.vgz to 90.vgz in tens, is reported separately.
  add("help/level1/", 1, 20);
  add("help/level2/", 1, 19);
  add("score/", 0, 20);
  for (int tens = 30; tens <= 90; tens += 10) add("score/", tens, tens);
  for (char c = 'a'; c <= 'z'; ++c) expected.push_back(std::string("score/") + c + ".vgz");
  add("level1/", 0, 7);
  add("level1/g", 1, 12);
  add("level1/s", 1, 3);
  add("level1/apl", 1, 4);
  add("level6/b", 0, 3);
  for (const std::string& name : expected) EXPECT_TRUE(names.count(name)) << name;
  // The speaker test clips and the level1 apl clips must load as 3D; Named throws if one of them
  // is absent from the manifest.
  for (const char* speaker : {"f_left", "f_right", "f_left1", "f_right1"}) {
    EXPECT_EQ(Named(std::string("testspk/") + speaker + ".vgz").load, "3d");
  }
  for (int i = 1; i <= 4; ++i)
    EXPECT_EQ(Named("level1/apl" + std::to_string(i) + ".vgz").load, "3d");
}

}  // namespace
