#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/audio/audio_device.h"

// The game's clip files (".vgz"): a canonical 44-byte WAVE header and the
// samples, with the first 50 bytes stored in a fixed order of the game's own.
// The loader and the converter in tools/ share this file.

namespace clip {

constexpr size_t kHeaderSize = 44;
constexpr size_t kScrambledSize = 50;

// Natural order to stored order, and back; both work in place on 50 bytes.
void ScrambleHead(std::span<uint8_t, kScrambledSize> bytes);
void UnscrambleHead(std::span<uint8_t, kScrambledSize> bytes);

struct Header {
  platform::WaveFormat format;
  uint32_t dataLength = 0;
};

// Reads the fields at their fixed positions of a natural-order header.
Header ReadHeader(std::span<const uint8_t, kHeaderSize> natural);

// A clip file's header and the samples it promises.
struct Clip {
  Header header;
  std::span<const uint8_t> samples;
};

// Finds the samples of a clip file whose head is restored. nullopt when the
// file is too short to hold the 50-byte head, or its header promises more
// samples than follow.
std::optional<Clip> FindSamples(std::span<const uint8_t> natural);

// A whole clip file, stored order, ready to write. Padded with zero bytes to
// at least 50 bytes so that the head can always be scrambled.
std::vector<uint8_t> BuildClipFile(const platform::WaveFormat& format,
                                   std::span<const uint8_t> samples);

}  // namespace clip
