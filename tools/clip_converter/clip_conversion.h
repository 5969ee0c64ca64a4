#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Converting between ordinary PCM WAVE files and the game's clip files, in
// memory. Every refusal says in plain words what is wrong with the input.

namespace clip_converter {

struct Conversion {
  std::vector<uint8_t> bytes;  // the finished file; empty when refused
  std::string error;           // why it was refused; empty on success
  bool ok() const { return error.empty(); }
};

Conversion WaveToClip(std::span<const uint8_t> wave);
Conversion ClipToWave(std::span<const uint8_t> clipFile);

}  // namespace clip_converter
