/*
 * Plays clips in real time through OpenAlAudioDevice and times them with a steady clock, so every
 * check is on wall time rather than on rendered samples. WriteWave builds a 22050 Hz mono tone as
 * a RIFF wave in the scratch game folder, and SecondsToPlay times one blocking PlayWaveFile call
 * on a given device. The tests cover the game's play-and-wait path with a real clock, blocking
 * play on a closed, an open and a loopback device, non-blocking play that goes on until replaced
 * or closed, and files the device refuses.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <vector>

#include "game/sound/sound.h"
#include "platform/audio/openal_audio_device.h"
#include "platform/audio/riff_wave.h"
#include "platform/clock/clock.h"
#include "platform/registry.h"
#include "tests/support/sim_platform.h"

namespace {

using testing_support::PcmFormat;
using testing_support::ToneSamples;

// These play in real time on the default device: OpenAL Soft's null back end,
// which openal_test_support.cpp chooses for this whole test program.
class OpenAlRealTimeTest : public testing_support::SimPlatformTest {
 protected:
  // Returns the path so callers can hand it straight to PlayWaveFile; the tone's length sets how
  // long a blocking play is expected to take.
  std::string WriteWave(const std::string& name, uint32_t milliseconds) {
    return WriteFile(
        name, platform::BuildRiffWave(PcmFormat(22050, 1), ToneSamples(22050, 1, milliseconds)));
  }
  std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = (gameDir / name).string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes it,
    // so the file is complete before the path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  }
};

template <typename Action>
double SecondsFor(Action action) {
  const auto start = std::chrono::steady_clock::now();
  action();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Passing true asks PlayWaveFile to wait; the measured time covers the whole call, including the
// EXPECT on its result.
double SecondsToPlay(platform::OpenAlAudioDevice& device, const std::string& path) {
  return SecondsFor([&] { EXPECT_TRUE(device.PlayWaveFile(path, true)); });
}

TEST_F(OpenAlRealTimeTest, PlayAndWaitOnTheDefaultDeviceLastsTheClip) {
  platform::RealClock realClock;
  platform::OpenAlAudioDevice device;
  // The game's sound code reaches the device and the clock through the registry, so both are set
  // before OpenSoundDevice.
  platform::Registry().audio = &device;
  platform::Registry().clock = &realClock;
  OpenSoundDevice();
  WriteClip("game\\exit.vgz", 22050, 1, 400);
  Sound exit = LoadSound(*ctx, "game\\exit.vgz");
  ASSERT_TRUE(exit);
  // 0.38 s against a 400 ms clip leaves 20 ms of slack while still failing if the call returns
  // well before playback ends.
  EXPECT_GE(SecondsFor([&] { SoundPlayAndWait(exit, 0, 0); }), 0.38);
  EXPECT_FALSE(SoundIsPlaying(exit));
  ReleaseSoundDevice(*ctx);
}

TEST_F(OpenAlRealTimeTest, WaitingReturnsOnlyWhenTheFileHasPlayed) {
  const std::string path = WriteWave("say_config_first.wav", 400);
  {
    // Never opened: a blocking play is still expected to last the clip, and nothing is left
    // playing afterwards.
    platform::OpenAlAudioDevice closed;
    EXPECT_GE(SecondsToPlay(closed, path), 0.38) << "device not open";
    EXPECT_FALSE(closed.WaveFilePlaying());
  }
  {
    platform::OpenAlAudioDevice open;
    ASSERT_TRUE(open.Open());
    EXPECT_GE(SecondsToPlay(open, path), 0.38) << "device open";
  }
  {
    platform::OpenAlAudioDevice loopback{{.loopback = true}};
    ASSERT_TRUE(loopback.Open());
    EXPECT_GE(SecondsToPlay(loopback, path), 0.38) << "loopback device open";
  }
}

TEST_F(OpenAlRealTimeTest, WithoutWaitingTheSoundGoesOnUntilReplacedOrClosed) {
  platform::OpenAlAudioDevice device;
  // A 3000 ms clip outlasts every check below, so WaveFilePlaying stays true until Close.
  ASSERT_TRUE(device.PlayWaveFile(WriteWave("reminder.wav", 3000), false));
  EXPECT_TRUE(device.WaveFilePlaying());
  ASSERT_TRUE(device.Open());
  EXPECT_TRUE(device.WaveFilePlaying()) << "opening the device leaves it sounding";
  ASSERT_TRUE(device.PlayWaveFile(WriteWave("new_list.wav", 3000), false));
  EXPECT_TRUE(device.WaveFilePlaying());
  device.Close();
  EXPECT_FALSE(device.WaveFilePlaying());
}

TEST_F(OpenAlRealTimeTest, FilesItCannotPlayAnswerFalse) {
  std::vector<uint8_t> noData = platform::BuildRiffWave(PcmFormat(22050, 1), {});
  std::vector<uint8_t> truncated =
      platform::BuildRiffWave(PcmFormat(22050, 1), ToneSamples(22050, 1, 100));
  // Halving the bytes cuts the data chunk short of the length its header declares.
  truncated.resize(truncated.size() / 2);
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> files{
      {"garbage.wav", {'n', 'o', 't', ' ', 'a', ' ', 'w', 'a', 'v', 'e'}},
      {"no_data.wav", noData},
      {"truncated.wav", truncated},
      {"24bit.wav", platform::BuildRiffWave(PcmFormat(22050, 1, 24), std::vector<uint8_t>(300))},
  };
  platform::OpenAlAudioDevice device;
  EXPECT_FALSE(device.PlayWaveFile((gameDir / "missing.wav").string(), true));
  for (const auto& [name, bytes] : files) {
    EXPECT_FALSE(device.PlayWaveFile(WriteFile(name, bytes), true)) << name;
  }
}

}  // namespace
