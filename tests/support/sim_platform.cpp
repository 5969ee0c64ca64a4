/*
 * Gives sound tests a scratch game folder under the temporary directory and a platform registry
 * that holds only the fixture's audio and clock, and writes sound files into that folder. The
 * constructor empties the registry before installing these, and the destructor empties it again,
 * so one test's services never reach the next. The folder is removed at both ends.
 */
#include "tests/support/sim_platform.h"

#include <cctype>
#include <cmath>
#include <fstream>

#include "game/sound/clip_format.h"
#include "game/sound/sound.h"
#include "game/sound/sound_file.h"
#include "platform/registry.h"

namespace testing_support {

platform::WaveFormat PcmFormat(uint32_t rate, uint16_t channels, uint16_t bits) {
  const uint16_t align = uint16_t(channels * bits / 8);
  // Example: 44100 Hz, 2 channels and 16 bits give a block align of 4 and 176400 bytes per second.
  return platform::WaveFormat{1, channels, rate, rate * align, align, bits};
}

std::vector<uint8_t> ToneSamples(uint32_t rate, uint16_t channels, uint32_t milliseconds) {
  // Example: 48000 Hz for 250 ms gives 12000 frames; the 64-bit product keeps rate times
  // milliseconds from overflowing.
  const uint64_t frames = uint64_t(rate) * milliseconds / 1000;
  std::vector<uint8_t> bytes;
  bytes.reserve(frames * channels * 2);
  for (uint64_t i = 0; i < frames; ++i) {
    // A 440 Hz sine at amplitude 8000, well inside the 16-bit range, with the same value in every
    // channel.
    const auto value = int16_t(8000 * std::sin(2 * M_PI * 440.0 * double(i) / rate));
    for (uint16_t c = 0; c < channels; ++c) {
      // Each sample is stored low byte first, as little-endian 16-bit PCM.
      bytes.push_back(uint8_t(value & 0xff));
      bytes.push_back(uint8_t((value >> 8) & 0xff));
    }
  }
  return bytes;
}

namespace {

// Parameterised tests have '/' in their names; the folder must stay one level.
std::string ScratchName() {
  // Example: a name such as "Plays/3" becomes "Plays_3", and the process id keeps parallel test
  // processes apart.
  std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return "courtwise-test-" + std::to_string(::getpid()) + "-" + name;
}

}  // namespace

SimPlatformTest::SimPlatformTest() {
  gameDir = std::filesystem::temp_directory_path() / ScratchName();
  // Clears any folder left under the same name by an earlier run with the same process id and test
  // name.
  std::filesystem::remove_all(gameDir);
  std::filesystem::create_directories(gameDir);
  ctx->BasePath = gameDir.string() + "/";
  platform::Registry() = platform::Services{};
  platform::Registry().audio = &audio;
  platform::Registry().clock = &clock;
}

SimPlatformTest::~SimPlatformTest() {
  platform::Registry() = platform::Services{};
  std::filesystem::remove_all(gameDir);
}

void SimPlatformTest::WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
  const std::filesystem::path path = SoundFilePath(*ctx, name);
  // Creates any subfolders the sound path names before the file is written.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void SimPlatformTest::WriteClip(const std::string& name, uint32_t rate, uint16_t channels,
                                uint32_t milliseconds) {
  WriteBytes(name, clip::BuildClipFile(PcmFormat(rate, channels),
                                       ToneSamples(rate, channels, milliseconds)));
}

// On failure, ASSERT_TRUE in this void helper ends only the helper, not the calling test.
void SimPlatformTest::OpenSoundDevice() { ASSERT_TRUE(CreateSoundDevice(*ctx)); }

}  // namespace testing_support
