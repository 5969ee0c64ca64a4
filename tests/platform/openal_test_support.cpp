/*
 * Helpers for the OpenAL loopback tests: measures of rendered interleaved stereo floats (levels in
 * dB, tone frequency from zero crossings, the sounding length, a trim of the start), generators of
 * PCM test signals, and a fixture that puts a loopback device in the platform registry. Levels are
 * RMS values over one or both channels turned into dB by Db, which reports kSilentDb where a log
 * would fail. A global gtest environment picks the null OpenAL driver before any test runs.
 * OpenAlLoopbackTest registers its device when constructed and opens the game's sound device in
 * SetUp, so Render then pulls whatever the game has started.
 */
#include "tests/platform/openal_test_support.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/sound/clip_format.h"
#include "game/sound/sound.h"
#include "platform/registry.h"

namespace openal_testing {
namespace {

// CI has no sound card: the default device becomes OpenAL Soft's null back
// end, which plays in real time into nothing. It has to be chosen before the
// library first reads its configuration, that is before any test runs.
class NullDriverEnvironment : public ::testing::Environment {
 public:
  // The final 1 overwrites any value already in the environment.
  void SetUp() override { ::setenv("ALSOFT_DRIVERS", "null", 1); }
};
// The namespace-scope initializer registers the environment during static initialization, before
// gtest runs any test; gtest takes ownership of the object.
[[maybe_unused]] const auto* const kNullDriver =
    ::testing::AddGlobalTestEnvironment(new NullDriverEnvironment);

double Db(double rms) {
  return rms > 0 ? 20 * std::log10(rms) : kSilentDb;
}

void PutSample(std::vector<uint8_t>& out, uint16_t bits, double value) {
  // Values are rounded into int16, so callers keep them within ±32767; 8-bit output is unsigned
  // around 128, e.g. 8000 becomes 128 + 31 = 159.
  const auto sample = int16_t(std::lround(value));
  if (bits == 8) {
    out.push_back(uint8_t(128 + sample / 256));
  } else {
    // 16-bit samples go out little-endian, low byte first.
    out.push_back(uint8_t(sample & 0xff));
    out.push_back(uint8_t((sample >> 8) & 0xff));
  }
}

}  // namespace

double LevelDb(const Stereo& frames, size_t channel) {
  double sum = 0;
  for (size_t i = channel; i < frames.size(); i += 2) sum += double(frames[i]) * frames[i];
  // Divides by the frame count, half the float count, so the mean is over this channel's own
  // samples; an empty buffer gives NaN, which fails rms > 0 in Db and so reads kSilentDb.
  return Db(std::sqrt(sum / double(frames.size() / 2)));
}

double TotalLevelDb(const Stereo& frames) {
  double sum = 0;
  for (float sample : frames) sum += double(sample) * sample;
  // Sums both channels but divides by the frame count, so two equal channels read about 3 dB above
  // either one alone.
  return Db(std::sqrt(sum / double(frames.size() / 2)));
}

double SampleLevelDb(const std::vector<uint8_t>& samples, uint16_t channels, size_t channel) {
  double sum = 0;
  size_t count = 0;
  // Steps one frame, channels * 2 bytes, at a time from this channel's first byte; the at + 1
  // bound drops a trailing odd byte, and no samples at all gives kSilentDb through NaN.
  for (size_t at = channel * 2; at + 1 < samples.size(); at += channels * 2u, ++count) {
    const double value = int16_t(samples[at] | samples[at + 1] << 8) / 32768.0;
    sum += value * value;
  }
  return Db(std::sqrt(sum / double(count)));
}

double ToneFrequency(const Stereo& frames, size_t channel, uint32_t rate) {
  size_t first = 0, last = 0, crossings = 0;
  for (size_t i = channel + 2; i < frames.size(); i += 2) {
    // i starts at channel + 2 so frames[i - 2] is the same channel one frame earlier; only upward
    // crossings count.
    if (frames[i - 2] < 0 && frames[i] >= 0) {
      if (crossings == 0) first = i / 2;
      last = i / 2;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  // Whole periods over the frames between the first and last crossing: 11 crossings spanning 1000
  // frames at 44100 Hz give 10 * 44100 / 1000 = 441 Hz.
  return double(crossings - 1) * rate / double(last - first);
}

size_t SoundingFrames(const Stereo& frames) {
  constexpr float kFloor = 1e-4f;
  for (size_t i = frames.size(); i > 0; --i) {
    // Converts a float index into a frame count: a last loud float at index 5, the right channel
    // of frame 2, gives 3 frames.
    if (std::fabs(frames[i - 1]) > kFloor) return (i - 1) / 2 + 1;
  }
  return 0;
}

Stereo After(const Stereo& frames, uint32_t fromMs, uint32_t rate) {
  // Clamped to the buffer, so a start past the end yields an empty result; 50 ms at 44100 Hz skips
  // 2205 frames, 4410 floats.
  const size_t skip = std::min(frames.size(), size_t(uint64_t(rate) * fromMs / 1000) * 2);
  return Stereo(frames.begin() + std::ptrdiff_t(skip), frames.end());
}

std::vector<uint8_t> TwoToneSamples(uint32_t rate, uint16_t channels, uint16_t bits, double leftHz,
                                    double rightHz, uint32_t milliseconds) {
  constexpr double kAmplitude = 8000;
  const uint64_t frames = uint64_t(rate) * milliseconds / 1000;
  std::vector<uint8_t> out;
  for (uint64_t i = 0; i < frames; ++i) {
    for (uint16_t c = 0; c < channels; ++c) {
      const double hz = c == 0 ? leftHz : rightHz;
      PutSample(out, bits, kAmplitude * std::sin(2 * M_PI * hz * double(i) / rate));
    }
  }
  return out;
}

std::vector<uint8_t> NoiseSamples(uint32_t rate, uint32_t milliseconds) {
  uint32_t seed = 12345;
  std::vector<uint8_t> out;
  for (uint64_t i = 0; i < uint64_t(rate) * milliseconds / 1000; ++i) {
    // A linear congruential generator with a fixed seed, so every call yields the same noise; the
    // top 16 bits, centred and quartered, keep samples between -8192 and 8191.
    seed = seed * 1664525u + 1013904223u;
    PutSample(out, 16, double(int32_t(seed >> 16) - 32768) / 4);
  }
  return out;
}

OpenAlLoopbackTest::OpenAlLoopbackTest() {
  // Set in the constructor so the device is in the registry before SetUp opens the game's sound
  // device.
  platform::Registry().audio = &device;
}

void OpenAlLoopbackTest::SetUp() {
  OpenSoundDevice();
}

Stereo OpenAlLoopbackTest::Render(uint32_t milliseconds) {
  // Milliseconds become frames at kDeviceRate, the rate the loopback device is built with.
  return device.Render(size_t(uint64_t(kDeviceRate) * milliseconds / 1000));
}

void OpenAlLoopbackTest::WriteSamplesClip(const std::string& name,
                                          const platform::WaveFormat& format,
                                          const std::vector<uint8_t>& samples) {
  // Wraps the samples in the game's clip file format rather than a RIFF wave, so the game's clip
  // loaders can read the result.
  WriteBytes(name, clip::BuildClipFile(format, samples));
}

}  // namespace openal_testing
