/*
 * Encodes and decodes the speech link's datagrams, and checks and repairs UTF-8 text.
 * CharacterLength holds the one UTF-8 rule used here: IsValidUtf8 rejects text that breaks it,
 * while ValidUtf8 replaces bad bytes and trims to a byte limit. Encode repairs outgoing text,
 * whereas Decode rejects incoming text that is not valid. LinkFolderName turns a game folder's
 * path into a folder name of fixed length by hashing it.
 */
#include "platform/speech/speech_wire.h"

#include <array>
#include <cstdio>

namespace platform::speech {

namespace {

constexpr std::string_view kMagic = "CWSL";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the valid UTF-8 character at the start of `text`, or 0.
size_t CharacterLength(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const auto continuation = [&](size_t i) { return i < text.size() && (byte(i) & 0xC0) == 0x80; };
  const uint8_t lead = byte(0);
  if (lead < 0x80) return 1;
  // Leads 0xC0 and 0xC1 are left out because they could only encode characters that fit in one
  // byte.
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!continuation(1) || !continuation(2)) return 0;
    const uint8_t second = byte(1);
    if (lead == 0xE0 && second < 0xA0) return 0;   // overlong
    if (lead == 0xED && second >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
    const uint8_t second = byte(1);
    if (lead == 0xF0 && second < 0x90) return 0;   // overlong
    if (lead == 0xF4 && second >= 0x90) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

void PutWord(std::string& out, uint32_t value) {
  // Least significant byte first, so 0x01020304 is stored as the bytes 04 03 02 01.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(char((value >> shift) & 0xFF));
}

uint32_t GetWord(std::string_view in, size_t at) {
  uint32_t value = 0;
  // Reads the four bytes from the highest down, undoing PutWord; the caller must make sure at+4
  // lies within the input.
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(in[at + size_t(i)]);
  return value;
}

}  // namespace

bool IsValidUtf8(std::string_view text) {
  while (!text.empty()) {
    const size_t length = CharacterLength(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

std::string ValidUtf8(std::string_view text, size_t maxBytes) {
  std::string out;
  while (!text.empty()) {
    const size_t length = CharacterLength(text);
    const std::string_view character = length ? text.substr(0, length) : kReplacement;
    // A character that would cross the limit ends the output, so the cut falls between characters:
    // with maxBytes 4, "ab" followed by a three-byte character gives "ab".
    if (out.size() + character.size() > maxBytes) break;
    out += character;
    // A bad byte is skipped alone, so a valid character right after it still survives.
    text.remove_prefix(length ? length : 1);
  }
  return out;
}

std::string Encode(const Message& message) {
  std::string datagram(kMagic);
  PutWord(datagram, message.code);
  PutWord(datagram, message.request);
  // Capping the text at kMaxTextBytes keeps the datagram within kMaxDatagramBytes, the limit that
  // Decode and Receive enforce.
  datagram += ValidUtf8(message.text, kMaxTextBytes);
  return datagram;
}

std::optional<Message> Decode(std::string_view datagram) {
  if (datagram.size() < kHeadBytes || datagram.size() > kMaxDatagramBytes) return std::nullopt;
  if (datagram.substr(0, kMagic.size()) != kMagic) return std::nullopt;
  const std::string_view text = datagram.substr(kHeadBytes);
  if (!IsValidUtf8(text)) return std::nullopt;
  // Code and request sit at offsets 4 and 8, right after the four magic bytes.
  return Message{GetWord(datagram, 4), GetWord(datagram, 8), std::string(text)};
}

std::string LinkFolderName(std::string_view gameFolder) {
  // FNV-1a, 64 bits: stable across programs and builds.
  uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : gameFolder) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 0x100000001b3ull;
  }
  // Sixteen digits plus the terminating NUL.
  std::array<char, 17> digits{};
  std::snprintf(digits.data(), digits.size(), "%016llx", static_cast<unsigned long long>(hash));
  return "courtwise-" + std::string(digits.data());
}

}  // namespace platform::speech
