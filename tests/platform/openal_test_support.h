#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/openal_audio_device.h"
#include "tests/support/sim_platform.h"

namespace openal_testing {

constexpr uint32_t kDeviceRate = 44100;
constexpr size_t kLeft = 0;
constexpr size_t kRight = 1;
// Level reported for a channel that is exactly silent.
constexpr double kSilentDb = -400;

// Interleaved stereo float frames as the loopback device renders them.
using Stereo = std::vector<float>;

double LevelDb(const Stereo& frames, size_t channel);
// Both channels' energy together.
double TotalLevelDb(const Stereo& frames);
// The level, in dB full scale, of 16-bit samples of one channel.
double SampleLevelDb(const std::vector<uint8_t>& samples, uint16_t channels, size_t channel);
// Frequency of a steady tone, from its upward zero crossings.
double ToneFrequency(const Stereo& frames, size_t channel, uint32_t rate = kDeviceRate);
// Frames up to and including the last one that is not silent.
size_t SoundingFrames(const Stereo& frames);
// The frames from `fromMs` on.
Stereo After(const Stereo& frames, uint32_t fromMs, uint32_t rate = kDeviceRate);

// 16-bit or 8-bit PCM; stereo carries leftHz on the left and rightHz on the
// right (0 Hz is silence), mono carries leftHz.
std::vector<uint8_t> TwoToneSamples(uint32_t rate, uint16_t channels, uint16_t bits, double leftHz,
                                    double rightHz, uint32_t milliseconds);
// Mono 16-bit white noise, the same every time.
std::vector<uint8_t> NoiseSamples(uint32_t rate, uint32_t milliseconds);

// The game on the real OpenAL device, rendering through its loopback device:
// the scratch game folder and clip helpers of SimPlatformTest, with this
// device in the registry instead of the simulated one.
class OpenAlLoopbackTest : public testing_support::SimPlatformTest {
 protected:
  OpenAlLoopbackTest();
  void SetUp() override;

  Stereo Render(uint32_t milliseconds);
  void WriteSamplesClip(const std::string& name, const platform::WaveFormat& format,
                        const std::vector<uint8_t>& samples);

  platform::OpenAlAudioDevice device{{.loopback = true, .loopbackRate = kDeviceRate}};
};

}  // namespace openal_testing
