/*
 * Turns a raw query string into decoded key and value pairs, and checks each field the server
 * accepts against fixed rules. ParseQuery splits on '&' and '=', decodes each side with
 * PercentDecode, and refuses NUL bytes and malformed UTF-8 through IsValidUtf8, which IsName also
 * uses. The other checks are plain functions of one string with no shared state, so any thread can
 * call them.
 */
#include "server/request_rules.h"

#include <algorithm>
#include <charconv>

namespace courtwise_server {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// '+' becomes a blank and "%41" becomes 'A'. A '%' followed by fewer than two characters, as in
// "ab%4", or by a character that is not a hexadecimal digit refuses the whole text instead of
// keeping it as written.
std::optional<std::string> PercentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c != '%') {
      out += c;
    } else {
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = HexValue(text[i + 1]);
      const int low = HexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      // Any byte from 0 to 255 can come out here, which is why the decoded text is checked again
      // for NUL and UTF-8.
      out += static_cast<char>(high * 16 + low);
      i += 2;
    }
  }
  return out;
}

// Runs on decoded text, so an encoded "%00" or a lone "%FF" is refused as well.
bool IsAcceptableText(std::string_view text) {
  return text.find('\0') == std::string_view::npos && IsValidUtf8(text);
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
  const auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<QueryValues> ParseQuery(std::string_view raw, bool trimBlanks) {
  if (raw.size() > kMaxQueryLength) return std::nullopt;
  QueryValues values;
  while (!raw.empty()) {
    // find gives npos for the last pair; min clamps it to the end, so the pair is the rest of the
    // text and remove_prefix then empties it.
    const size_t end = std::min(raw.find('&'), raw.size());
    const std::string_view pair = raw.substr(0, end);
    raw.remove_prefix(std::min(end + 1, raw.size()));
    // Empty pairs, as in "a=1&&b=2" or a trailing '&', are skipped.
    if (pair.empty()) continue;
    // A pair without '=' is a key with an empty value: "flag" gives key "flag" and value "".
    const size_t equals = std::min(pair.find('='), pair.size());
    auto key = PercentDecode(pair.substr(0, equals));
    auto value = PercentDecode(pair.substr(std::min(equals + 1, pair.size())));
    if (!key || !value || !IsAcceptableText(*key) || !IsAcceptableText(*value)) {
      return std::nullopt;
    }
    std::string finalKey(trimBlanks ? TrimBlanks(*key) : std::string_view(*key));
    std::string finalValue(trimBlanks ? TrimBlanks(*value) : std::string_view(*value));
    // Keys are compared after decoding and trimming, so "a=1&%61=2" is refused, and with trimming
    // so is "a=1& a=2".
    if (!values.emplace(std::move(finalKey), std::move(finalValue)).second) return std::nullopt;
  }
  return values;
}

bool HasExactlyKeys(const QueryValues& values, std::initializer_list<std::string_view> keys) {
  // The keys in a map are distinct, so equal sizes plus every listed key being present leave no
  // room for an extra key.
  if (values.size() != keys.size()) return false;
  return std::all_of(keys.begin(), keys.end(),
                     [&](std::string_view key) { return values.find(key) != values.end(); });
}

bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    uint32_t codePoint = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      codePoint = lead & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is refused.
    if (i + length > text.size()) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    // "\xC0\x80" builds 0, below 0x80 for a two-byte form, and is refused as overlong;
    // "\xED\xA0\x80" builds 0xD800, a surrogate; lead bytes 0xF5 to 0xF7 pass the four-byte mask
    // but build values above 0x10FFFF.
    if (codePoint < kSmallest[length] || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
      return false;
    }
    i += length;
  }
  return true;
}

bool IsLogin(std::string_view text) {
  // The empty text is refused; uppercase letters are refused too.
  if (text.empty() || text.size() > kMaxLoginLength) return false;
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

bool IsName(std::string_view text) {
  // An empty name passes. Bytes from 0x80 up pass only as part of valid UTF-8, which is checked
  // before the byte test.
  if (text.size() > kMaxNameBytes || !IsValidUtf8(text)) return false;
  return std::none_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F || c == '|' || c == '^';
  });
}

std::optional<uint32_t> ParseScore(std::string_view text) {
  // Ten digits are enough for 4294967295. Leading zeros are accepted, so "007" gives 7, and
  // from_chars reports a ten-digit value above the limit, such as "4294967296", as out of range.
  if (text.empty() || text.size() > 10) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<int> ParseLevel(std::string_view text) {
  if (text.empty() || text.size() > 2) return std::nullopt;
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  int value = 0;
  // Two digits cannot overflow an int; "07" gives 7.
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

}  // namespace courtwise_server
