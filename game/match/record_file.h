#pragma once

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
// The whole file goes to a temporary name beside it first and replaces the
// old file only once it is complete, so an interrupted write leaves the old
// one intact. The temporary file is created afresh, never followed through
// a link left in its place.
bool ReplaceFile(const std::string& path, std::span<const char> bytes);
