#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// What the server accepts from a request, checked before anything is stored
// or looked up. Every rule is a plain function so that it can be tested
// without a socket.

namespace courtwise_server {

using QueryValues = std::map<std::string, std::string, std::less<>>;

// The longest query string taken at all; the game's own addresses stay far
// below it.
constexpr size_t kMaxQueryLength = 2000;
constexpr size_t kMaxNameBytes = 99;
constexpr size_t kMaxLoginLength = 6;

// Splits a raw query string into decoded keys and values. Refused (nullopt):
// a query longer than kMaxQueryLength, a '%' not followed by two hexadecimal
// digits, a key given twice, or any decoded key or value holding a NUL byte or
// bytes that are not UTF-8. '+' stands for a blank, as in HTML forms. With
// trimBlanks, blanks around every key and value are removed after decoding.
std::optional<QueryValues> ParseQuery(std::string_view raw, bool trimBlanks);

// True when the query holds exactly these keys, no more and no fewer.
bool HasExactlyKeys(const QueryValues& values, std::initializer_list<std::string_view> keys);

bool IsValidUtf8(std::string_view text);

// 1 to 6 characters, each 0-9 or a-z.
bool IsLogin(std::string_view text);

// At most 99 bytes of UTF-8 without control characters and without the two
// characters that separate the lobby list's records and fields ('|', '^').
bool IsName(std::string_view text);

// Decimal digits only, no sign, fitting an unsigned 32-bit number.
std::optional<uint32_t> ParseScore(std::string_view text);

// One or two decimal digits: 0 to 99.
std::optional<int> ParseLevel(std::string_view text);

std::string_view TrimBlanks(std::string_view text);

}  // namespace courtwise_server
