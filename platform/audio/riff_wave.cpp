/*
 * Reads, parses and writes RIFF WAVE images, every number little-endian. ReadRiffWaveFile checks
 * the file's size and 12-byte head, reads the rest into the same buffer and hands the whole image
 * to ParseRiffWave, which walks the chunks after the head. BuildRiffWave writes the reverse: a
 * fixed 44-byte header with one format chunk and one data chunk, then the samples.
 */
#include "platform/audio/riff_wave.h"

#include <cstring>

#include "platform/file/regular_file.h"

namespace platform {
namespace {

uint32_t Le32(const uint8_t* p) {
  // The top byte is widened to unsigned before its shift, since a byte of 128 or more moved 24
  // places would not fit a signed int.
  return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}

// Writers at fixed offsets into a buffer already sized for the whole file.
void Put32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}
void Put16(uint8_t* at, uint16_t v) {
  at[0] = uint8_t(v);
  at[1] = uint8_t(v >> 8);
}
void PutTag(uint8_t* at, const char* tag) {
  std::memcpy(at, tag, 4);
}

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
    // Compared by subtraction so that a huge size cannot wrap the sum; the loop condition keeps at
    // + 8 within the image, so the subtraction never goes below zero.
    if (size > bytes.size() - at - 8) return std::nullopt;
    // A longer format chunk is read for its first 16 bytes only; when a tag repeats, its last
    // chunk wins.
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
      format = WaveFormat{Le16(chunk + 8),  Le16(chunk + 10), Le32(chunk + 12),
                          Le32(chunk + 16), Le16(chunk + 20), Le16(chunk + 22)};
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = bytes.subspan(at + 8, size);
    }
    // Chunks start on even offsets: a chunk of size 7 moves on 8 + 7 + 1 = 16 bytes.
    at += 8 + size + (size & 1);
  }
  // A zero block alignment is refused here because the next line divides by it; 10 data bytes at
  // blockAlign 4 then keep 8.
  if (!format || !data || format->blockAlign == 0) return std::nullopt;
  const size_t whole = data->size() - data->size() % format->blockAlign;
  return RiffWave{*format, std::vector<uint8_t>(data->begin(), data->begin() + whole)};
}

std::optional<RiffWave> ReadRiffWaveFile(const std::string& path) {
  constexpr size_t kHead = 12;
  RegularFile file(path);
  if (!file || file.Size() > kMaxWaveFileSize || file.Size() < kHead) return std::nullopt;
  std::vector<uint8_t> bytes(size_t(file.Size()));
  const std::span<uint8_t> head(bytes.data(), kHead);
  if (file.Read(head) != kHead || std::memcmp(head.data(), "RIFF", 4) != 0 ||
      std::memcmp(head.data() + 8, "WAVE", 4) != 0) {
    return std::nullopt;
  }
  const std::span<uint8_t> rest(bytes.data() + kHead, bytes.size() - kHead);
  if (file.Read(rest) != rest.size()) return std::nullopt;
  return ParseRiffWave(bytes);
}

std::vector<uint8_t> BuildRiffWave(const WaveFormat& format, std::span<const uint8_t> samples) {
  constexpr size_t kHeader = 44;
  // An odd sample count gets one zero pad byte: 5 sample bytes give a 50-byte image whose RIFF
  // size is 36 + 5 + 1 = 42, the 36 being "WAVE", the 24-byte format chunk and the data chunk's
  // 8-byte head.
  const size_t padding = samples.size() & 1;
  std::vector<uint8_t> out(kHeader + samples.size() + padding, 0);
  uint8_t* p = out.data();
  PutTag(p, "RIFF");
  Put32(p + 4, uint32_t(36 + samples.size() + padding));
  PutTag(p + 8, "WAVE");
  PutTag(p + 12, "fmt ");
  Put32(p + 16, 16);
  Put16(p + 20, format.formatTag);
  Put16(p + 22, format.channels);
  Put32(p + 24, format.samplesPerSec);
  Put32(p + 28, format.avgBytesPerSec);
  Put16(p + 32, format.blockAlign);
  Put16(p + 34, format.bitsPerSample);
  PutTag(p + 36, "data");
  Put32(p + 40, uint32_t(samples.size()));
  if (!samples.empty()) std::memcpy(p + kHeader, samples.data(), samples.size());
  return out;
}

uint64_t DurationMs(const WaveFormat& format, size_t sampleBytes) {
  if (format.blockAlign == 0 || format.samplesPerSec == 0) return 0;
  // 88200 bytes at blockAlign 4 and 44100 Hz are 22050 frames, 500 ms; multiplying before dividing
  // keeps the part of a second.
  return uint64_t(sampleBytes / format.blockAlign) * 1000 / format.samplesPerSec;
}

}  // namespace platform
