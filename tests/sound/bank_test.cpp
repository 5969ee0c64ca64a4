/*
 * Checks the bank helpers on the simulated platform. The fixture opens the sound device and writes
 * three clips. LoadBank fills an array of Sound handles from a parallel array of names,
 * PlayBankItem plays one slot and stops the rest, and ReleaseBank frees every buffer and empties
 * each handle.
 */
#include <gtest/gtest.h>

#include "game/sound/bank.h"
#include "tests/support/sim_platform.h"

namespace {

class BankTest : public testing_support::SimPlatformTest {
 protected:
  void SetUp() override {
    OpenSoundDevice();
    for (const char* name : {"m\\0.vgz", "m\\1.vgz", "m\\2.vgz"}) WriteClip(name);
  }
};

TEST_F(BankTest, LoadsEverySlotInOrder) {
  std::array<Sound, 3> bank;
  constexpr std::array<std::string_view, 3> names{"m\\0.vgz", "m\\1.vgz", "m\\2.vgz"};
  ASSERT_TRUE(LoadBank(*ctx, bank, names));
  for (const Sound& s : bank) EXPECT_TRUE(s);
  PlayBankItem(bank, 2);
  EXPECT_EQ(audio.PlayedNames(), std::vector<std::string>{"m\\2.vgz"});
  ReleaseBank(bank);
  EXPECT_EQ(audio.LiveBuffers(), 0u);
  for (const Sound& s : bank) EXPECT_FALSE(s);
}

TEST_F(BankTest, AFailurePartWayLeavesNoHandleBehind) {
  std::array<Sound, 4> bank;
  constexpr std::array<std::string_view, 4> names{"m\\0.vgz", "m\\1.vgz", "m\\missing.vgz",
                                                  "m\\2.vgz"};
  // The third name is missing, so the two slots already loaded must be released again and every
  // handle left empty.
  EXPECT_FALSE(LoadBank(*ctx, bank, names));
  for (const Sound& s : bank) EXPECT_FALSE(s);
  EXPECT_EQ(audio.LiveBuffers(), 0u);
}

TEST_F(BankTest, PlayingAnItemStopsTheRestOfTheBank) {
  std::array<Sound, 3> bank;
  constexpr std::array<std::string_view, 3> names{"m\\0.vgz", "m\\1.vgz", "m\\2.vgz"};
  ASSERT_TRUE(LoadBank(*ctx, bank, names));
  PlayBankItem(bank, 0);
  PlayBankItem(bank, 1);
  EXPECT_FALSE(SoundIsPlaying(bank[0]));
  EXPECT_TRUE(SoundIsPlaying(bank[1]));
  EXPECT_EQ(audio.NowPlaying().size(), 1u);
}

}  // namespace
