// courtwise-clip: turns a player's own recording into a clip the game plays,
// and a clip back into an ordinary WAVE file.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tools/clip_converter/clip_conversion.h"

namespace {

constexpr const char* kUsage =
    "usage: courtwise-clip to-clip IN.wav OUT.vgz\n"
    "       courtwise-clip to-wave IN.vgz OUT.wav\n"
    "A WAVE file must be PCM, 8 or 16 bits, mono or stereo, 1 to 192000 Hz.\n";

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Writes beside the target first so that a failed write never leaves half a
// clip where the game would load it.
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::string partial = path + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
      std::remove(partial.c_str());
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(partial, path, error);
  if (error) std::remove(partial.c_str());
  return !error;
}

int Fail(const std::string& message) {
  std::cerr << "courtwise-clip: " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << kUsage;
    return 2;
  }
  const std::string command = argv[1], in = argv[2], out = argv[3];
  if (command != "to-clip" && command != "to-wave") {
    std::cerr << "courtwise-clip: unknown command \"" << command << "\"\n" << kUsage;
    return 2;
  }
  const std::optional<std::vector<uint8_t>> input = ReadWholeFile(in);
  if (!input) return Fail(in + ": cannot read the file (missing, a folder, or not readable)");
  const clip_converter::Conversion result = command == "to-clip"
                                                ? clip_converter::WaveToClip(*input)
                                                : clip_converter::ClipToWave(*input);
  if (!result.ok()) return Fail(in + ": " + result.error);
  if (!WriteWholeFile(out, result.bytes)) return Fail(out + ": cannot write the file");
  return 0;
}
