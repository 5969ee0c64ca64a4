/*
 * Keeps chat text valid UTF-8. CutUtf8 shortens text to a byte limit without splitting a
 * character, looking only at continuation bytes. RepairUtf8 walks the text one character at a
 * time, relying on CharacterLength to accept each well-formed character and replacing each byte
 * that starts none.
 */
#include "game/partner/utf8_text.h"

#include <cstdint>

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool IsContinuation(uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

// The length of the well-formed character at the start of `text`, or 0.
size_t CharacterLength(std::string_view text) {
  // Callers must pass non-empty text. Lead bytes 0x80 to 0xC1 and those above 0xF4 fall through to
  // the final branch and yield 0.
  const uint8_t lead = uint8_t(text[0]);
  if (lead < 0x80) return 1;
  size_t length = 0;
  uint32_t lowest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    lowest = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    lowest = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < length) return 0;
  // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
  uint32_t code = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const uint8_t byte = uint8_t(text[i]);
    if (!IsContinuation(byte)) return 0;
    code = (code << 6) | (byte & 0x3F);
  }
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  // lowest rejects overlong forms; for example, E0 80 80 decodes to 0, which is below 0x800, so it
  // is refused.
  if (code < lowest || code > 0x10FFFF || surrogate) return 0;
  return length;
}

}  // namespace

std::string_view CutUtf8(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  size_t end = maxBytes;
  while (end > 0 && IsContinuation(uint8_t(text[end]))) --end;
  return text.substr(0, end);
}

std::string RepairUtf8(std::string_view text) {
  std::string repaired;
  repaired.reserve(text.size());
  while (!text.empty()) {
    const size_t length = CharacterLength(text);
    if (length == 0) {
      // Only one byte is dropped per failure, so the scan resumes at the next byte and a valid
      // character right after a bad one is kept.
      repaired += kReplacement;
      text.remove_prefix(1);
    } else {
      repaired += text.substr(0, length);
      text.remove_prefix(length);
    }
  }
  return repaired;
}
