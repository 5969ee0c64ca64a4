/*
 * Accepts a format only if it is PCM, mono or stereo, 8 or 16 bits, at a rate from 1 to
 * kMaxFormatRate, with whole frames: stereo 16-bit needs blockAlign 2 * 16 / 8 = 4.
 */
#include "platform/audio/audio_device.h"

namespace platform {

bool IsPlayableFormat(const WaveFormat& format) {
  constexpr uint16_t kPcm = 1;
  if (format.formatTag != kPcm) return false;
  if (format.channels < 1 || format.channels > 2) return false;
  if (format.bitsPerSample != 8 && format.bitsPerSample != 16) return false;
  if (format.samplesPerSec == 0 || format.samplesPerSec > kMaxFormatRate) return false;
  return format.blockAlign == format.channels * format.bitsPerSample / 8;
}

}  // namespace platform
