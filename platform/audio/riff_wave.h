#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/audio_device.h"

namespace platform {

// An ordinary RIFF WAVE file: its format chunk and its sample data.
struct RiffWave {
  WaveFormat format;
  std::vector<uint8_t> samples;
};

// Walks the chunks of a RIFF WAVE image; nullopt when there is no "fmt " and
// "data" chunk or a chunk runs past the end. The data is cut to whole frames.
std::optional<RiffWave> ParseRiffWave(std::span<const uint8_t> bytes);
std::optional<RiffWave> ReadRiffWaveFile(const std::string& path);
std::vector<uint8_t> BuildRiffWave(const WaveFormat& format, std::span<const uint8_t> samples);

// Length of the samples in milliseconds at the format's own rate.
uint64_t DurationMs(const WaveFormat& format, size_t sampleBytes);

}  // namespace platform
