/*
 * Converts in memory between plain PCM WAVE files and the game's clip files, whose head is
 * scrambled. WaveToClip parses the RIFF WAVE, checks that the game can play it, that clips placed
 * in space are mono and that it fits the game's read buffer, then builds the clip with a
 * recomputed byte rate. ClipToWave works on an unscrambled copy: it checks the RIFF WAVE
 * signature, reads the header, checks the format and the promised sample length, and rebuilds a
 * WAVE. The two unread checks judge only the size and the first bytes, so a caller can refuse a
 * file before reading it whole.
 */
#include "tools/clip_converter/clip_conversion.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "game/context/game_context.h"
#include "game/sound/clip_format.h"
#include "platform/audio/riff_wave.h"

namespace clip_converter {
namespace {

// Format tag values as stored in a WAVE format header; the extensible one gets its own refusal
// with advice, not the generic "not PCM".
constexpr uint16_t kPcm = 1;
constexpr uint16_t kExtensible = 0xFFFE;

constexpr const char* kNotRiffWave =
    "not a RIFF WAVE file, or it is truncated (a chunk runs past the end)";
constexpr const char* kNotAClip = "not a clip file (a plain .wav is converted with to-clip)";

// The clips the game loads as 3D sounds: the crowd's applause of the match and
// the four clips of the speaker test.
constexpr std::array<std::string_view, 8> kSpatialClips = {
    "level1/apl1.vgz",    "level1/apl2.vgz",     "level1/apl3.vgz",     "level1/apl4.vgz",
    "testspk/f_left.vgz", "testspk/f_right.vgz", "testspk/f_left1.vgz", "testspk/f_right1.vgz",
};

// Shared by the unread check and ClipToWave so that both report a short clip in the same words.
std::string TooShortForAClip(uint64_t size) {
  return "too short to be a clip file (" + std::to_string(size) + " bytes)";
}

// Skips the four size bytes between "RIFF" and "WAVE". Fewer than 12 bytes gives false, so a short
// head is refused, never read past its end.
bool StartsRiffWave(std::span<const uint8_t> natural) {
  return natural.size() >= 12 && std::memcmp(natural.data(), "RIFF", 4) == 0 &&
         std::memcmp(natural.data() + 8, "WAVE", 4) == 0;
}

// Makes "Level1\APL1.VGZ" compare equal to "level1/apl1.vgz" in PlacedInSpace.
std::string Normalised(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

// Every caller passes a non-empty reason, so ok() is false on the result.
Conversion Refuse(std::string why) {
  return Conversion{{}, std::move(why)};
}

// The first reason the game could not play this format, or "" when it can.
std::string WhyUnplayable(const platform::WaveFormat& format) {
  // The first failing check wins. The extensible tag is tested before the generic PCM test so that
  // it gets its own advice.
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
  // By this point the tag, bits, channels and rate have all passed, so the message names the block
  // alignment.
  if (!platform::IsPlayableFormat(format)) {
    return "block alignment " + std::to_string(format.blockAlign) + " does not match " +
           std::to_string(format.channels) + " channels of " +
           std::to_string(format.bitsPerSample) + " bits";
  }
  return "";
}

// Writers disagree on the average rate field; the game's files always carry the true one.
platform::WaveFormat WithTrueByteRate(platform::WaveFormat format) {
  // For example, 22050 Hz with a block alignment of 4 (stereo, 16 bits) gives 88200.
  format.avgBytesPerSec = format.samplesPerSec * format.blockAlign;
  return format;
}

}  // namespace

// Matches the whole path, or a suffix right after a '/'. So "sounds/level1/apl1.vgz" matches, but
// "xlevel1/apl1.vgz" does not.
bool PlacedInSpace(std::string_view clipPath) {
  const std::string path = Normalised(clipPath);
  return std::any_of(kSpatialClips.begin(), kSpatialClips.end(), [&](std::string_view name) {
    return path == name || (path.size() > name.size() && path.ends_with(name) &&
                            path[path.size() - name.size() - 1] == '/');
  });
}

// The size is checked first, so an oversized file is refused for its size even when it starts as a
// RIFF WAVE.
std::string WhyWaveRefusedUnread(uint64_t size, std::span<const uint8_t> head) {
  if (size > platform::kMaxWaveFileSize) {
    return "too large to read: " + std::to_string(size) +
           " bytes; a recording for a clip may be at most " +
           std::to_string(platform::kMaxWaveFileSize) + " bytes";
  }
  return StartsRiffWave(head) ? "" : kNotRiffWave;
}

std::string WhyClipRefusedUnread(uint64_t size, std::span<const uint8_t> head) {
  if (size > kFileBufferSize) {
    return "too large to read: " + std::to_string(size) + " bytes; the game reads at most " +
           std::to_string(kFileBufferSize) + " bytes of a clip file";
  }
  // The head may hold fewer bytes than the file when the first read came up short, so both counts
  // must reach the scrambled length.
  if (size < clip::kScrambledSize || head.size() < clip::kScrambledSize)
    return TooShortForAClip(size);
  // The head is const and UnscrambleHead works in place on a fixed-size span, so the bytes are
  // copied first.
  std::array<uint8_t, clip::kScrambledSize> natural;
  std::copy_n(head.begin(), clip::kScrambledSize, natural.begin());
  clip::UnscrambleHead(natural);
  return StartsRiffWave(natural) ? "" : kNotAClip;
}

Conversion WaveToClip(std::span<const uint8_t> wave, std::string_view clipPath) {
  const std::optional<platform::RiffWave> parsed = platform::ParseRiffWave(wave);
  if (!parsed) return Refuse(kNotRiffWave);
  if (std::string why = WhyUnplayable(parsed->format); !why.empty()) return Refuse(why);
  // With the default empty clipPath, Normalised gives "" and matches no listed name, so no mono
  // rule applies.
  if (parsed->format.channels != 1 && PlacedInSpace(clipPath)) {
    return Refuse(std::string(clipPath) +
                  " is a clip the game places in space, and clips placed in space must be mono; "
                  "this recording has " +
                  std::to_string(parsed->format.channels) +
                  " channels (for example: sox in.wav -c 1 out.wav)");
  }
  if (parsed->samples.empty()) return Refuse("the WAVE holds no samples");
  // The game reads each clip with one read into a buffer of this size.
  if (clip::kHeaderSize + parsed->samples.size() > kFileBufferSize) {
    return Refuse("too long for the game: a clip may hold at most " +
                  std::to_string(kFileBufferSize - clip::kHeaderSize) + " bytes of samples");
  }
  // The byte rate is recomputed; the other format fields go into the clip as parsed.
  return Conversion{clip::BuildClipFile(WithTrueByteRate(parsed->format), parsed->samples), ""};
}

Conversion ClipToWave(std::span<const uint8_t> clipFile) {
  if (clipFile.size() < clip::kScrambledSize) return Refuse(TooShortForAClip(clipFile.size()));
  // The input is const and the unscrambling happens in place, so a copy is taken.
  std::vector<uint8_t> file(clipFile.begin(), clipFile.end());
  clip::UnscrambleHead(std::span<uint8_t, clip::kScrambledSize>(file.data(), clip::kScrambledSize));
  if (!StartsRiffWave(file)) return Refuse(kNotAClip);
  const clip::Header header =
      clip::ReadHeader(std::span<const uint8_t, clip::kHeaderSize>(file.data(), clip::kHeaderSize));
  if (std::string why = WhyUnplayable(header.format); !why.empty()) return Refuse(why);
  if (header.dataLength == 0) return Refuse("the clip holds no samples");
  const size_t available = file.size() - clip::kHeaderSize;
  // Bytes past dataLength are allowed and are left out of the WAVE, because the sample span covers
  // only dataLength.
  if (header.dataLength > available) {
    return Refuse("truncated: the header promises " + std::to_string(header.dataLength) +
                  " bytes of samples but only " + std::to_string(available) + " follow");
  }
  const std::span<const uint8_t> samples(file.data() + clip::kHeaderSize, header.dataLength);
  return Conversion{platform::BuildRiffWave(header.format, samples), ""};
}

}  // namespace clip_converter
