/*
 * Checks that with no usable playback device the OpenAL device and the game's sound calls fail
 * without crashing: Open fails, no buffer is created, loading yields an empty Sound, playing it
 * does nothing and a wave file does not play. A global environment sets the OpenAL Soft driver
 * list to a missing driver before any test runs.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "game/sound/sound.h"
#include "platform/audio/openal_audio_device.h"
#include "platform/audio/riff_wave.h"
#include "platform/registry.h"
#include "tests/support/sim_platform.h"

namespace {

using testing_support::PcmFormat;
using testing_support::ToneSamples;

// A machine with no usable playback device: OpenAL Soft is told to use a
// driver that does not exist, before the library first reads its configuration.
class NoDriverEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ::setenv("ALSOFT_DRIVERS", "no-such-driver", 1); }
};
// Registered during static initialization; gtest takes ownership and calls SetUp before the first
// test.
[[maybe_unused]] const auto* const kNoDriver =
    ::testing::AddGlobalTestEnvironment(new NoDriverEnvironment);

class OpenAlNoDeviceTest : public testing_support::SimPlatformTest {
 protected:
  // Puts the test's device in the registry so CreateSoundDevice and LoadSound reach it.
  OpenAlNoDeviceTest() { platform::Registry().audio = &device; }
  platform::OpenAlAudioDevice device;
};

TEST_F(OpenAlNoDeviceTest, NothingOpensLoadsOrPlays) {
  EXPECT_FALSE(device.Open());
  EXPECT_EQ(device.CreateBuffer(platform::BufferKind::Plain, PcmFormat(22050, 1),
                                ToneSamples(22050, 1, 100), "tone"),
            platform::kNoBuffer);

  WriteClip("tone.vgz");
  EXPECT_FALSE(CreateSoundDevice(*ctx));
  Sound tone = LoadSound(*ctx, "tone.vgz");
  EXPECT_FALSE(tone);
  // Playing and waiting on the empty Sound must return, and it must not report as playing.
  SoundPlayAndWait(tone, 0, 0);
  EXPECT_FALSE(SoundIsPlaying(tone));

  const std::string wave = (gameDir / "say_config_first.wav").string();
  const std::vector<uint8_t> bytes =
      platform::BuildRiffWave(PcmFormat(22050, 1), ToneSamples(22050, 1, 100));
  // A well-formed RIFF wave on disk, so the failure of PlayWaveFile comes from the missing device
  // and not the file.
  std::ofstream(wave, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  EXPECT_FALSE(device.PlayWaveFile(wave, true));
}

}  // namespace
