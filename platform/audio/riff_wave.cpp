#include "platform/audio/riff_wave.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace platform {
namespace {

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

}  // namespace

std::optional<RiffWave> ParseRiffWave(std::span<const uint8_t> bytes) {
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
      std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
    return std::nullopt;
  }
  std::optional<WaveFormat> format;
  std::optional<std::span<const uint8_t>> data;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const uint8_t* chunk = bytes.data() + at;
    const uint32_t size = Le32(chunk + 4);
    if (size > bytes.size() - at - 8) return std::nullopt;
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
      format = WaveFormat{Le16(chunk + 8),  Le16(chunk + 10), Le32(chunk + 12),
                          Le32(chunk + 16), Le16(chunk + 20), Le16(chunk + 22)};
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = bytes.subspan(at + 8, size);
    }
    at += 8 + size + (size & 1);
  }
  if (!format || !data || format->blockAlign == 0) return std::nullopt;
  const size_t whole = data->size() - data->size() % format->blockAlign;
  return RiffWave{*format, std::vector<uint8_t>(data->begin(), data->begin() + whole)};
}

std::optional<RiffWave> ReadRiffWaveFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ParseRiffWave(bytes);
}

std::vector<uint8_t> BuildRiffWave(const WaveFormat& format, std::span<const uint8_t> samples) {
  std::vector<uint8_t> out;
  out.reserve(44 + samples.size() + 1);
  PutTag(out, "RIFF");
  Put32(out, uint32_t(36 + samples.size() + (samples.size() & 1)));
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, format.formatTag);
  Put16(out, format.channels);
  Put32(out, format.samplesPerSec);
  Put32(out, format.avgBytesPerSec);
  Put16(out, format.blockAlign);
  Put16(out, format.bitsPerSample);
  PutTag(out, "data");
  Put32(out, uint32_t(samples.size()));
  out.insert(out.end(), samples.begin(), samples.end());
  if (samples.size() & 1) out.push_back(0);
  return out;
}

uint64_t DurationMs(const WaveFormat& format, size_t sampleBytes) {
  if (format.blockAlign == 0 || format.samplesPerSec == 0) return 0;
  return uint64_t(sampleBytes / format.blockAlign) * 1000 / format.samplesPerSec;
}

}  // namespace platform
