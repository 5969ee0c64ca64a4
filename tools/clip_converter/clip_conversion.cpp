#include "tools/clip_converter/clip_conversion.h"

#include <cstring>

#include "game/context/game_context.h"
#include "game/sound/clip_format.h"
#include "platform/audio/riff_wave.h"

namespace clip_converter {
namespace {

constexpr uint16_t kPcm = 1;
constexpr uint16_t kExtensible = 0xFFFE;

Conversion Refuse(std::string why) {
  return Conversion{{}, std::move(why)};
}

// The first reason the game could not play this format, or "" when it can.
std::string WhyUnplayable(const platform::WaveFormat& format) {
  if (format.formatTag == kExtensible) {
    return "the WAVE uses the extensible format header; save it as plain 16-bit PCM "
           "(for example: sox in.wav -b 16 out.wav)";
  }
  if (format.formatTag != kPcm) {
    return "not PCM (format tag " + std::to_string(format.formatTag) +
           "); only plain PCM is supported";
  }
  if (format.bitsPerSample != 8 && format.bitsPerSample != 16) {
    return std::to_string(format.bitsPerSample) + "-bit samples; only 8 or 16 bits are supported";
  }
  if (format.channels < 1 || format.channels > 2) {
    return std::to_string(format.channels) + " channels; only mono or stereo is supported";
  }
  if (format.samplesPerSec == 0 || format.samplesPerSec > platform::kMaxFormatRate) {
    return "sample rate " + std::to_string(format.samplesPerSec) + "; it must be 1 to " +
           std::to_string(platform::kMaxFormatRate);
  }
  if (!platform::IsPlayableFormat(format)) {
    return "block alignment " + std::to_string(format.blockAlign) + " does not match " +
           std::to_string(format.channels) + " channels of " +
           std::to_string(format.bitsPerSample) + " bits";
  }
  return "";
}

// Writers disagree on the average rate field; the game's files always carry the true one.
platform::WaveFormat WithTrueByteRate(platform::WaveFormat format) {
  format.avgBytesPerSec = format.samplesPerSec * format.blockAlign;
  return format;
}

}  // namespace

Conversion WaveToClip(std::span<const uint8_t> wave) {
  const std::optional<platform::RiffWave> parsed = platform::ParseRiffWave(wave);
  if (!parsed) {
    return Refuse("not a RIFF WAVE file, or it is truncated (a chunk runs past the end)");
  }
  if (std::string why = WhyUnplayable(parsed->format); !why.empty()) return Refuse(why);
  if (parsed->samples.empty()) return Refuse("the WAVE holds no samples");
  // The game reads each clip with one read into a buffer of this size.
  if (clip::kHeaderSize + parsed->samples.size() > kFileBufferSize) {
    return Refuse("too long for the game: a clip may hold at most " +
                  std::to_string(kFileBufferSize - clip::kHeaderSize) + " bytes of samples");
  }
  return Conversion{clip::BuildClipFile(WithTrueByteRate(parsed->format), parsed->samples), ""};
}

Conversion ClipToWave(std::span<const uint8_t> clipFile) {
  if (clipFile.size() < clip::kScrambledSize) {
    return Refuse("too short to be a clip file (" + std::to_string(clipFile.size()) + " bytes)");
  }
  std::vector<uint8_t> file(clipFile.begin(), clipFile.end());
  clip::UnscrambleHead(std::span<uint8_t, clip::kScrambledSize>(file.data(), clip::kScrambledSize));
  if (std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0) {
    return Refuse("not a clip file (a plain .wav is converted with to-clip)");
  }
  const clip::Header header =
      clip::ReadHeader(std::span<const uint8_t, clip::kHeaderSize>(file.data(), clip::kHeaderSize));
  if (std::string why = WhyUnplayable(header.format); !why.empty()) return Refuse(why);
  if (header.dataLength == 0) return Refuse("the clip holds no samples");
  const size_t available = file.size() - clip::kHeaderSize;
  if (header.dataLength > available) {
    return Refuse("truncated: the header promises " + std::to_string(header.dataLength) +
                  " bytes of samples but only " + std::to_string(available) + " follow");
  }
  const std::span<const uint8_t> samples(file.data() + clip::kHeaderSize, header.dataLength);
  return Conversion{platform::BuildRiffWave(header.format, samples), ""};
}

}  // namespace clip_converter
