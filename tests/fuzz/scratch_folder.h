#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz_support {

// A game folder of the run's own, with its trailing '/'; removed when the
// process ends. In memory where the system offers it: the targets rewrite one
// file a million times, and a disk flushes each rewrite.
inline const std::string& ScratchFolder() {
  struct Folder {
    std::string path;
    Folder() {
      std::error_code error;
      const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                             ? std::filesystem::path("/dev/shm")
                                             : std::filesystem::temp_directory_path();
      std::string name = (base / "courtwise-fuzz-XXXXXX").string();
      if (!mkdtemp(name.data())) std::abort();
      path = name + "/";
    }
    ~Folder() {
      std::error_code error;
      std::filesystem::remove_all(path, error);
    }
  };
  static const Folder folder;
  return folder.path;
}

inline void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

}  // namespace fuzz_support
