#include "game/match/record_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int32_t ReadFieldNumber(const char* field) {
  char text[kRecordFieldBytes];
  std::copy_n(field, kRecordFieldBytes, text);
  text[kRecordFieldBytes - 1] = '\0';
  return int32_t(std::strtol(text, nullptr, 10));
}

void WriteFieldNumber(char* field, int32_t value) {
  std::fill_n(field, kRecordFieldBytes, '\0');
  std::snprintf(field, kRecordFieldBytes, "%d", value);
}
