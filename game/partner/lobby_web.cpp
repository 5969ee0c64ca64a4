#include "game/partner/lobby_web.h"

#include <cctype>

#include "game/context/game_context.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

bool IsUnreserved(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// Removes the text up to the next `mark` and the mark itself, and returns the
// text; without a mark the text is all the rest.
std::string_view TakeUntil(std::string_view& text, char mark) {
  const size_t end = text.find(mark);
  const std::string_view field = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return field;
}

// The text before the next `mark`, removed with the mark; empty and nothing
// removed when there is no mark.
std::string_view TakeBefore(std::string_view& text, char mark) {
  const size_t end = text.find(mark);
  if (end == std::string_view::npos) return {};
  const std::string_view field = text.substr(0, end);
  text.remove_prefix(end + 1);
  return field;
}

void ClearListedNames(GameContext& ctx) {
  for (PartnerEntry& entry : ctx.PartnerList) {
    entry.Login.clear();
    entry.FirstName.clear();
    entry.LastName.clear();
  }
}

}  // namespace

std::string PercentEncode(std::string_view value) {
  std::string encoded;
  encoded.reserve(value.size() * 3);
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsUnreserved(byte)) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHexDigits[byte >> 4];
      encoded += kHexDigits[byte & 0x0f];
    }
  }
  return encoded;
}

std::string LobbyUrl(std::string_view server, std::string_view pathTemplate,
                     std::initializer_list<std::string_view> values) {
  std::string url(server);
  auto value = values.begin();
  for (size_t i = 0; i < pathTemplate.size(); ++i) {
    if (pathTemplate.substr(i, 2) == "%s" && value != values.end()) {
      url += PercentEncode(*value++);
      ++i;
    } else if (pathTemplate[i] == ' ') {
      url += "%20";
    } else {
      url += pathTemplate[i];
    }
  }
  return url;
}

std::string_view TrimWhiteSpace(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

int ParsePartnerList(GameContext& ctx, std::string_view payload) {
  ClearListedNames(ctx);
  int count = 0;
  while (!payload.empty() && count < kMostListedPartners) {
    std::string_view record = TakeUntil(payload, '|');
    PartnerEntry& entry = ctx.PartnerList[size_t(count)];
    entry.Login = TakeBefore(record, '^');
    entry.FirstName = TakeBefore(record, '^');
    entry.LastName = record;
    ++count;
  }
  return count;
}

std::array<std::string, 4> SplitChooseAnswer(std::string_view payload) {
  std::array<std::string, 4> fields;
  for (std::string& field : fields) {
    if (payload.empty()) break;
    field = TakeUntil(payload, '|');
  }
  return fields;
}
