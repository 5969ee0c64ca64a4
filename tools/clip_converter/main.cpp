// courtwise-clip: turns a player's own recording into a clip the game plays,
// and a clip back into an ordinary WAVE file.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/file/regular_file.h"
#include "tools/clip_converter/clip_conversion.h"

namespace {

constexpr const char* kUsage =
    "usage: courtwise-clip to-clip IN.wav OUT.vgz\n"
    "       courtwise-clip to-wave IN.vgz OUT.wav\n"
    "A WAVE file must be PCM, 8 or 16 bits, mono or stereo, 1 to 192000 Hz.\n"
    "Clips the game places in space (the applause, the speaker test) must be mono.\n";

struct Input {
  std::vector<uint8_t> bytes;
  std::string error;  // why it was not read; empty when it was
};

// Looks at the size and the head first, so that a huge file, or a file of
// another kind, is refused before it is read whole.
Input ReadInput(const std::string& path, bool isClip) {
  platform::RegularFile file(path);
  if (!file) return {{}, "cannot read the file (missing, a folder, or not readable)"};
  std::vector<uint8_t> head(clip_converter::kHeadBytes);
  const std::optional<size_t> headRead = file.Read(head);
  if (!headRead) return {{}, "cannot read the file"};
  head.resize(*headRead);
  const std::string why = isClip ? clip_converter::WhyClipRefusedUnread(file.Size(), head)
                                 : clip_converter::WhyWaveRefusedUnread(file.Size(), head);
  if (!why.empty()) return {{}, why};
  std::vector<uint8_t> bytes(size_t(file.Size()));
  std::copy(head.begin(), head.end(), bytes.begin());
  const std::span<uint8_t> rest(bytes.data() + head.size(), bytes.size() - head.size());
  if (file.Read(rest) != rest.size()) return {{}, "cannot read the whole file"};
  return {std::move(bytes), ""};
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
  const bool toClip = command == "to-clip";
  const Input input = ReadInput(in, !toClip);
  if (!input.error.empty()) return Fail(in + ": " + input.error);
  const clip_converter::Conversion result = toClip ? clip_converter::WaveToClip(input.bytes, out)
                                                   : clip_converter::ClipToWave(input.bytes);
  if (!result.ok()) return Fail(in + ": " + result.error);
  if (!WriteWholeFile(out, result.bytes)) return Fail(out + ": cannot write the file");
  return 0;
}
