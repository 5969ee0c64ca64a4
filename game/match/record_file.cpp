/*
 * Converts numbers to and from the ten-byte text fields of the match's record files. A whole file
 * is written through a ".tmp" sibling that is renamed over the target only after a full write,
 * flush and close.
 */
#include "game/match/record_file.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

int32_t ReadFieldNumber(const char* field) {
  char text[kRecordFieldBytes];
  // The copy's last byte is forced to zero, so strtol stops inside the field even when the field
  // has no terminator.
  std::copy_n(field, kRecordFieldBytes, text);
  text[kRecordFieldBytes - 1] = '\0';
  return int32_t(std::strtol(text, nullptr, 10));
}

void WriteFieldNumber(char* field, int32_t value) {
  std::fill_n(field, kRecordFieldBytes, '\0');
  std::snprintf(field, kRecordFieldBytes, "%d", value);
}

bool ReplaceFile(const std::string& path, std::span<const char> bytes) {
  const std::string temporary = path + ".tmp";
  std::error_code error;
  // A file or link that a crash left behind goes; anything else in the way
  // makes the write fail.
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(temporary, error))) {
    std::filesystem::remove(temporary, error);
  }
  // "x" fails if the temporary still exists, so no earlier file is written through.
  std::FILE* file = std::fopen(temporary.c_str(), "wbx");
  if (!file) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  const bool flushed = std::fflush(file) == 0;
  const bool closed = std::fclose(file) == 0;
  if (written && flushed && closed) {
    std::filesystem::rename(temporary, path, error);
    if (!error) return true;
  }
  // On any failure the temporary is removed and the target keeps its old contents.
  std::filesystem::remove(temporary, error);
  return false;
}
