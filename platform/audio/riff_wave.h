#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/audio/audio_device.h"

namespace platform {

// The largest plain WAVE file read: the game's own are short sentences and
// chimes, and a recording for a clip holds under 10,000,000 bytes of samples
// with room for a writer's extra chunks.
constexpr size_t kMaxWaveFileSize = 16'000'000;

// An ordinary RIFF WAVE file: its format chunk and its sample data.
struct RiffWave {
  WaveFormat format;
  std::vector<uint8_t> samples;
};

// Walks the chunks of a RIFF WAVE image; nullopt when there is no "fmt " and
// "data" chunk or a chunk runs past the end. The data is cut to whole frames.
std::optional<RiffWave> ParseRiffWave(std::span<const uint8_t> bytes);
// Reads a regular file of at most kMaxWaveFileSize bytes whose head says RIFF
// WAVE; the size and the head are checked before the rest is read.
std::optional<RiffWave> ReadRiffWaveFile(const std::string& path);
std::vector<uint8_t> BuildRiffWave(const WaveFormat& format, std::span<const uint8_t> samples);

// Length of the samples in milliseconds at the format's own rate.
uint64_t DurationMs(const WaveFormat& format, size_t sampleBytes);

}  // namespace platform
