#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Reading the game's own files (profile, saved match, clips, plain waves)
// safely: a named pipe, device or folder in their place never stalls the
// game, and a huge file is never read whole into memory.

namespace platform {

// An open regular file; closes itself. Empty when the path is missing, not
// readable or not a regular file. The open never blocks, even on a pipe.
class RegularFile {
 public:
  explicit RegularFile(const std::string& path);
  ~RegularFile();
  RegularFile(const RegularFile&) = delete;
  RegularFile& operator=(const RegularFile&) = delete;

  explicit operator bool() const { return descriptor_ >= 0; }
  // The length the file had when it was opened.
  uint64_t Size() const { return size_; }
  // Reads from the current position until `into` is full or the file ends;
  // nullopt on a read error.
  std::optional<size_t> Read(std::span<uint8_t> into);

 private:
  int descriptor_ = -1;
  uint64_t size_ = 0;
};

// At most into.size() bytes from the start of a regular file; nullopt when it
// cannot be opened or read.
std::optional<size_t> ReadFileStart(const std::string& path, std::span<uint8_t> into);

// The whole of a regular file of at most `limit` bytes; nullopt when it cannot
// be opened or read, or is longer than that.
std::optional<std::vector<uint8_t>> ReadSmallFile(const std::string& path, size_t limit);

}  // namespace platform
