/*
 * Opens a path read-only without blocking and keeps the descriptor only for a regular file, noting
 * its size at that moment. Read loops until the span is full or the file ends, and the helpers
 * open, read once and close through the destructor.
 */
#include "platform/file/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

RegularFile::RegularFile(const std::string& path) {
  // Without O_NONBLOCK, opening a pipe nobody writes to waits forever.
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  // A failed open leaves descriptor_ at -1, so the object tests false and Read returns nullopt.
  if (descriptor < 0) return;
  struct stat info {};
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(descriptor);
    return;
  }
  descriptor_ = descriptor;
  size_ = uint64_t(info.st_size);
}

RegularFile::~RegularFile() {
  if (descriptor_ >= 0) close(descriptor_);
}

std::optional<size_t> RegularFile::Read(std::span<uint8_t> into) {
  if (descriptor_ < 0) return std::nullopt;
  size_t filled = 0;
  while (filled < into.size()) {
    const ssize_t got = read(descriptor_, into.data() + filled, into.size() - filled);
    // A signal that interrupts the read is retried instead of failing it.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    filled += size_t(got);
  }
  return filled;
}

std::optional<size_t> ReadFileStart(const std::string& path, std::span<uint8_t> into) {
  RegularFile file(path);
  return file.Read(into);
}

std::optional<std::vector<uint8_t>> ReadSmallFile(const std::string& path, size_t limit) {
  RegularFile file(path);
  if (!file || file.Size() > limit) return std::nullopt;
  // One byte more than the length shows a file that grew since it was opened.
  std::vector<uint8_t> bytes(size_t(file.Size()) + 1);
  const std::optional<size_t> read = file.Read(bytes);
  // Example: limit 100, size 10 at open, buffer 11: reading 11 bytes (it grew) or 9 (it shrank) is
  // refused.
  if (!read || *read > limit || *read != file.Size()) return std::nullopt;
  bytes.resize(*read);
  return bytes;
}

}  // namespace platform
