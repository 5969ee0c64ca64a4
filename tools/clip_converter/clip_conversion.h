#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Converting between ordinary PCM WAVE files and the game's clip files, in
// memory. Every refusal says in plain words what is wrong with the input.

namespace clip_converter {

struct Conversion {
  std::vector<uint8_t> bytes;  // the finished file; empty when refused
  std::string error;           // why it was refused; empty on success
  bool ok() const { return error.empty(); }
};

// `clipPath` is where the clip will go; a clip the game places in space must
// be mono, and the path says whether it is one of those.
Conversion WaveToClip(std::span<const uint8_t> wave, std::string_view clipPath = {});
Conversion ClipToWave(std::span<const uint8_t> clipFile);

// True when the file at `clipPath` (any folder before it, '/' or '\\', any
// case) is a clip the game plays placed in space.
bool PlacedInSpace(std::string_view clipPath);

// How much of an input to look at before reading it whole.
constexpr size_t kHeadBytes = 50;

// Why an input of `size` bytes that starts with `head` cannot be converted,
// told before it is read whole; "" when it may be read. A huge file or one of
// another kind is thus refused without reading it.
std::string WhyWaveRefusedUnread(uint64_t size, std::span<const uint8_t> head);
std::string WhyClipRefusedUnread(uint64_t size, std::span<const uint8_t> head);

}  // namespace clip_converter
