#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/context/game_context.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/sim_audio_device.h"
#include "platform/clock/clock.h"

namespace testing_support {

// A fresh game on the simulated platform: virtual clock, simulated sound
// device installed in the registry, and a scratch game folder of its own.
class SimPlatformTest : public ::testing::Test {
 protected:
  SimPlatformTest();
  ~SimPlatformTest() override;

  // Writes a clip file (stored format) into the game folder under `name`
  // (backslashes allowed; lower-cased on disk as the real tree is).
  void WriteClip(const std::string& name, uint32_t rate = 22050, uint16_t channels = 1,
                 uint32_t milliseconds = 100);
  void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes);
  // Opens the sound device as startup does.
  void OpenSoundDevice();

  platform::SimClock clock;
  platform::SimAudioDevice audio{clock};
  std::unique_ptr<GameContext> ctx = std::make_unique<GameContext>();
  std::filesystem::path gameDir;
};

// 16-bit PCM of a tone, for clips the tests make.
std::vector<uint8_t> ToneSamples(uint32_t rate, uint16_t channels, uint32_t milliseconds);
platform::WaveFormat PcmFormat(uint32_t rate, uint16_t channels, uint16_t bits = 16);

}  // namespace testing_support
