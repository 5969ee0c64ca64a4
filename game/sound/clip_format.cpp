/*
 * Converts the 50-byte head of a clip file between stored and natural order, reads the WAVE header
 * fields, and builds or takes apart whole clip files. ReadHeader and FindSamples expect a head
 * already restored by UnscrambleHead; BuildClipFile scrambles last.
 */
#include "game/sound/clip_format.h"

#include <array>

#include "platform/audio/riff_wave.h"

namespace clip {
namespace {

// Stored byte i holds natural byte StoredFrom(i); 7 is prime to 50, so this
// visits every position once.
constexpr size_t StoredFrom(size_t i) {
  // i = 0 takes natural byte 3, i = 1 byte 10, and i = 7 byte 2 (52 mod 50).
  return (i * 7 + 3) % kScrambledSize;
}

uint32_t Le32(const uint8_t* p) {
  // Little-endian; the last byte is widened first so that shifting it by 24 stays unsigned.
  return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p) {
  return uint16_t(p[0] | p[1] << 8);
}

}  // namespace

void ScrambleHead(std::span<uint8_t, kScrambledSize> bytes) {
  std::array<uint8_t, kScrambledSize> natural;
  std::copy(bytes.begin(), bytes.end(), natural.begin());
  for (size_t i = 0; i < kScrambledSize; ++i) bytes[i] = natural[StoredFrom(i)];
}

void UnscrambleHead(std::span<uint8_t, kScrambledSize> bytes) {
  std::array<uint8_t, kScrambledSize> stored;
  std::copy(bytes.begin(), bytes.end(), stored.begin());
  // Writes each stored byte back to the natural position ScrambleHead took it from.
  for (size_t i = 0; i < kScrambledSize; ++i) bytes[StoredFrom(i)] = stored[i];
}

Header ReadHeader(std::span<const uint8_t, kHeaderSize> natural) {
  const uint8_t* p = natural.data();
  // Offsets of the canonical 44-byte WAVE header: format fields from 20 to 35, data length at 40.
  return Header{
      {Le16(p + 20), Le16(p + 22), Le32(p + 24), Le32(p + 28), Le16(p + 32), Le16(p + 34)},
      Le32(p + 40)};
}

std::optional<Clip> FindSamples(std::span<const uint8_t> file) {
  // Needs the whole 50-byte head, not only the 44-byte header; this also keeps the subtraction
  // below from wrapping.
  if (file.size() < kScrambledSize) return std::nullopt;
  const Header header = ReadHeader(file.first<kHeaderSize>());
  if (header.dataLength > file.size() - kHeaderSize) return std::nullopt;
  return Clip{header, file.subspan(kHeaderSize, header.dataLength)};
}

std::vector<uint8_t> BuildClipFile(const platform::WaveFormat& format,
                                   std::span<const uint8_t> samples) {
  std::vector<uint8_t> file = platform::BuildRiffWave(format, samples);
  // The zero padding goes after the WAVE data.
  if (file.size() < kScrambledSize) file.resize(kScrambledSize, 0);
  ScrambleHead(std::span<uint8_t, kScrambledSize>(file.data(), kScrambledSize));
  return file;
}

}  // namespace clip
