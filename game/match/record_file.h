#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// The text form the match's files share (the saved match, the partner
// record): fixed fields of 10 bytes, each ASCII text ended by a zero byte.

constexpr size_t kRecordFieldBytes = 10;

// The field's text as the standard decimal conversion reads it: blanks, a
// sign, the leading digits; 0 when there are none. The tenth byte is never
// read.
int32_t ReadFieldNumber(const char* field);
// "%d" of the value, ended and filled with zero bytes.
void WriteFieldNumber(char* field, int32_t value);

// Every value written as its field's text, in order.
template <size_t Count>
std::array<char, Count * kRecordFieldBytes> FormatFields(const std::array<int32_t, Count>& values) {
  std::array<char, Count * kRecordFieldBytes> bytes{};
  for (size_t i = 0; i < Count; ++i)
    WriteFieldNumber(bytes.data() + i * kRecordFieldBytes, values[i]);
  return bytes;
}

// Every field read back in order. A flag field is true unless its first byte
// is the character 0; any other field is a number.
template <size_t Count, typename IsFlagField>
std::array<int32_t, Count> ParseFields(std::span<const char, Count * kRecordFieldBytes> bytes,
                                       IsFlagField isFlag) {
  std::array<int32_t, Count> values{};
  for (size_t i = 0; i < Count; ++i) {
    const char* field = bytes.data() + i * kRecordFieldBytes;
    values[i] = isFlag(i) ? (field[0] != '0' ? 1 : 0) : ReadFieldNumber(field);
  }
  return values;
}
