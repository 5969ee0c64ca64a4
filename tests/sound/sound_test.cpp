/*
 * Checks Sound handles against the simulated audio device and its virtual clock. Loading refuses
 * bad headers and leaves no buffer behind. Play, loop, stop and resume move the device's position
 * in virtual time, refused settings keep the earlier ones, and without a device every call does
 * nothing.
 */
#include <gtest/gtest.h>

#include "game/sound/clip_format.h"
#include "game/sound/sound.h"
#include "platform/registry.h"
#include "tests/support/sim_platform.h"

namespace {

using platform::SimAudioDevice;

class SoundTest : public testing_support::SimPlatformTest {
 protected:
  void SetUp() override { OpenSoundDevice(); }

  // A clip whose header was edited after building: `edit` gets the natural-order bytes.
  template <typename Edit>
  void WriteEditedClip(const std::string& name, Edit edit) {
    // The head is unscrambled so the edit lands on header fields in their natural order, then
    // scrambled again before writing, as the loader expects to find it.
    std::vector<uint8_t> file = clip::BuildClipFile(testing_support::PcmFormat(22050, 1),
                                                    testing_support::ToneSamples(22050, 1, 50));
    auto head = std::span<uint8_t, clip::kScrambledSize>(file.data(), clip::kScrambledSize);
    clip::UnscrambleHead(head);
    edit(file);
    clip::ScrambleHead(head);
    WriteBytes(name, file);
  }
};

// Writes little-endian, the way RIFF headers store numbers: 0x1234 becomes 34 then 12.
void Put16(std::vector<uint8_t>& f, size_t at, uint16_t v) {
  f[at] = uint8_t(v);
  f[at + 1] = uint8_t(v >> 8);
}
void Put32(std::vector<uint8_t>& f, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
}

TEST_F(SoundTest, BadClipFilesLoadAsNoneAndLeaveNothingAllocated) {
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> edit;
  };
  // The offsets follow the standard 44-byte RIFF WAVE header: 20 is the format tag, 22 channels,
  // 24 rate, 32 block alignment, 34 bits per sample and 40 data length. Mono 16-bit audio has a
  // block alignment of 2, so 4 mismatches.
  const std::vector<Case> cases{
      {"truncated below the header", [](auto& f) { f.resize(40); }},
      {"data length beyond the file", [](auto& f) { Put32(f, 40, uint32_t(f.size())); }},
      {"zero channels", [](auto& f) { Put16(f, 22, 0); }},
      {"three channels", [](auto& f) { Put16(f, 22, 3); }},
      {"24 bits", [](auto& f) { Put16(f, 34, 24); }},
      {"rate 0", [](auto& f) { Put32(f, 24, 0); }},
      {"rate above 192000", [](auto& f) { Put32(f, 24, 192001); }},
      {"block alignment mismatch", [](auto& f) { Put16(f, 32, 4); }},
      {"not PCM", [](auto& f) { Put16(f, 20, 3); }},
      {"no data", [](auto& f) { Put32(f, 40, 0); }},
  };
  for (const Case& c : cases) {
    WriteEditedClip("bad.vgz", c.edit);
    EXPECT_FALSE(LoadSound(*ctx, "bad.vgz")) << c.what;
    EXPECT_FALSE(LoadSoundVariableRate(*ctx, "bad.vgz")) << c.what;
  }
  WriteBytes("empty.vgz", {});
  EXPECT_FALSE(LoadSound(*ctx, "empty.vgz"));
  EXPECT_FALSE(LoadSound(*ctx, "missing.vgz"));
  EXPECT_EQ(audio.LiveBuffers(), 0u);
}

TEST_F(SoundTest, StereoClipIsRefusedAs3DButLoadsPlain) {
  WriteClip("stereo.vgz", 22050, 2);
  EXPECT_FALSE(LoadSound3D(*ctx, "stereo.vgz"));
  EXPECT_TRUE(LoadSound(*ctx, "stereo.vgz"));
}

// The clip lasts 1000 ms, and replaying it at 600 ms sets the position back to 0, so it is still
// playing at 1200 ms and has ended by 1800 ms. Looped playback counts as looping but not as
// playing, even 5000 ms in.
TEST_F(SoundTest, PlayRestartsAPlayingClipAndLoopStatusDiffers) {
  WriteClip("a.vgz", 22050, 1, 1000);
  Sound a = LoadSound(*ctx, "a.vgz");
  SoundPlay(a, 0, 0);
  clock.Advance(600);
  EXPECT_TRUE(SoundIsPlaying(a));
  EXPECT_FALSE(SoundIsLooping(a));
  SoundPlay(a, 0, 0);
  EXPECT_EQ(audio.PositionFrames(a.buffer), 0u);
  clock.Advance(600);
  EXPECT_TRUE(SoundIsPlaying(a)) << "restarted, so still 400 ms to go";
  clock.Advance(600);
  EXPECT_FALSE(SoundIsPlaying(a));

  SoundLoop(a, 0, 0);
  clock.Advance(5000);
  EXPECT_FALSE(SoundIsPlaying(a));
  EXPECT_TRUE(SoundIsLooping(a));
}

// A plain clip plays at its file's rate. A variable-rate clip plays at kBaseRate until a frequency
// is set, and a rate the device refuses, such as 50, leaves 30000 in place.
TEST_F(SoundTest, RateAppliesOnlyToVariableRateClips) {
  WriteClip("plain.vgz", 22050);
  WriteClip("vary.vgz", 22050);
  Sound plain = LoadSound(*ctx, "plain.vgz");
  Sound vary = LoadSoundVariableRate(*ctx, "vary.vgz");
  SoundPlay(plain, 0, 0);
  SoundPlay(vary, 0, 0);
  EXPECT_EQ(audio.Clip("plain.vgz")->rate, 22050u);
  EXPECT_EQ(audio.Clip("vary.vgz")->rate, kBaseRate);
  SoundLoopFrequency(vary, 0, 0, 30000);
  EXPECT_EQ(audio.Clip("vary.vgz")->rate, 30000u);
  SoundUpdateLoop(vary, 0, 0, 50);  // refused by the device: keeps its rate, still plays
  EXPECT_EQ(audio.Clip("vary.vgz")->rate, 30000u);
  EXPECT_TRUE(SoundIsLooping(vary));
}

// The simulated device refuses pan 20000 and volume 100. The call still plays, keeping the first
// call's pan and volume.
TEST_F(SoundTest, RefusedPanOrVolumeKeepsThePreviousSetting) {
  WriteClip("a.vgz");
  Sound a = LoadSound(*ctx, "a.vgz");
  SoundPlay(a, -5000, -300);
  SoundPlay(a, 20000, 100);
  EXPECT_EQ(audio.Clip("a.vgz")->pan, -5000);
  EXPECT_EQ(audio.Clip("a.vgz")->volume, -300);
  EXPECT_TRUE(SoundIsPlaying(a));
}

// At 22050 frames a second, 500 ms of looping stops at about 11025 frames. The 700 ms while
// stopped add nothing, and 100 ms after resuming gives about 13230.
TEST_F(SoundTest, StopThenResumeLoopContinuesFromTheStoppingPoint) {
  WriteClip("a.vgz", 22050, 1, 2000);
  Sound a = LoadSound(*ctx, "a.vgz");
  SoundLoop(a, 0, 0);
  clock.Advance(500);
  SoundStop(a);
  const uint64_t stoppedAt = audio.PositionFrames(a.buffer);
  EXPECT_NEAR(double(stoppedAt), 22050 * 0.5, 1);
  clock.Advance(700);
  EXPECT_EQ(audio.PositionFrames(a.buffer), stoppedAt);
  SoundResumeLoop(a, 0, 0);
  clock.Advance(100);
  EXPECT_NEAR(double(audio.PositionFrames(a.buffer)), 22050 * 0.6, 1);
}

// SoundPlayAndWait must advance the virtual clock to the clip's 3000 ms end, within 20 ms, and
// leave the clip stopped.
TEST_F(SoundTest, PlayAndWaitReturnsAtTheClipsEndInVirtualTime) {
  WriteClip("a.vgz", 22050, 1, 3000);
  Sound a = LoadSound(*ctx, "a.vgz");
  const uint64_t start = clock.NowMs();
  SoundPlayAndWait(a, 0, 0);
  EXPECT_GE(clock.NowMs() - start, 3000u);
  EXPECT_LT(clock.NowMs() - start, 3020u);
  EXPECT_FALSE(SoundIsPlaying(a));
}

// With the device released, LoadSound gives an empty handle. Every operation on that handle
// returns at once: no virtual time passes and the device records no call.
TEST_F(SoundTest, NoDeviceMeansNoSoundAndSilentOperations) {
  ReleaseSoundDevice(*ctx);
  WriteClip("a.vgz");
  Sound none = LoadSound(*ctx, "a.vgz");
  EXPECT_FALSE(none);
  const uint64_t before = clock.NowMs();
  SoundPlay(none, 0, 0);
  SoundPlayAndWait(none, 0, 0);
  SoundStop(none);
  SoundRelease(none);
  EXPECT_EQ(clock.NowMs(), before);
  EXPECT_FALSE(SoundIsPlaying(none));
  EXPECT_FALSE(SoundIsLooping(none));
  EXPECT_TRUE(audio.Calls().empty());
}

TEST_F(SoundTest, DeviceThatCannotOpenIsNotCreated) {
  ReleaseSoundDevice(*ctx);
  audio.failOpen = true;
  EXPECT_FALSE(CreateSoundDevice(*ctx));
  EXPECT_EQ(ctx->SoundDevice, nullptr);
}

// Only a clip loaded as 3D yields a control. Its pan of 5000 becomes 0, while its volume, position
// and minimum distance reach the device.
TEST_F(SoundTest, ThreeDimensionalClipsTakePositionButNoPan) {
  WriteClip("spk.vgz");
  WriteClip("flat.vgz");
  Sound spk = LoadSound3D(*ctx, "spk.vgz");
  EXPECT_FALSE(GetSound3DControl(LoadSound(*ctx, "flat.vgz")));
  Sound3DControl control = GetSound3DControl(spk);
  ASSERT_TRUE(control);
  SoundSetPosition3D(control, 1.0f, 0.0f, -2.0f);
  SoundSetMinDistance3D(control, 3.0f);
  SoundPlay(spk, 5000, -100);
  const auto state = audio.Clip("spk.vgz");
  EXPECT_EQ(state->pan, 0);
  EXPECT_EQ(state->volume, -100);
  EXPECT_FLOAT_EQ(state->z, -2.0f);
  EXPECT_FLOAT_EQ(state->minDistance, 3.0f);
  SoundListener listener = CreateListener(*ctx);
  EXPECT_TRUE(listener);
  SoundRelease(control);
  SoundRelease(listener);
  EXPECT_FALSE(audio.HasListener());
}

// Releasing the device frees every live buffer, including one still looping, and the handle then
// stops reporting that it is looping.
TEST_F(SoundTest, ReleasingTheDeviceTakesEverySoundWithIt) {
  WriteClip("a.vgz");
  Sound a = LoadSound(*ctx, "a.vgz");
  SoundLoop(a, 0, 0);
  ReleaseSoundDevice(*ctx);
  EXPECT_EQ(audio.LiveBuffers(), 0u);
  EXPECT_FALSE(SoundIsLooping(a));
}

}  // namespace
