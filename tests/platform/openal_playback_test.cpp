/*
 * Plays clips through an OpenAL device that renders to a loopback buffer, then measures level,
 * frequency and length of the output to check the game's sound calls. Each fixture test writes a
 * clip, loads it with LoadSound, LoadSoundVariableRate or LoadSound3D, starts it with a Sound
 * call, then calls Render for some milliseconds and measures the stereo samples returned. Position
 * and status checks read the device directly through the clip's buffer id. Two tests build their
 * own loopback device to check buffer creation, closing and reopening.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "game/sound/sound.h"
#include "platform/audio/riff_wave.h"
#include "tests/platform/openal_test_support.h"

namespace {

using namespace openal_testing;
using testing_support::PcmFormat;
using testing_support::ToneSamples;

// Rate changes are checked as this tone scaled by the asked rate over the recorded rate.
constexpr double kToneHz = 440;  // what ToneSamples plays

class OpenAlPlaybackTest : public OpenAlLoopbackTest {
 protected:
  // The level ToneSamples is recorded at.
  double ToneLevelDb() const { return SampleLevelDb(ToneSamples(kDeviceRate, 1, 100), 1, 0); }
  // Frames of the clip played so far at its own rate after `ms` of output.
  static double ClipFrames(uint32_t ms, uint32_t clipRate) {
    // For example 300 ms at 22050 gives 6615 frames.
    return double(ms) * clipRate / 1000.0;
  }
};

// Every listed pan is tried at both volumes, 500 ms rendered each, with SoundPlay restarting the
// same clip each time.
TEST_F(OpenAlPlaybackTest, PanAndVolumeFollowTheDirectSoundLaw) {
  WriteClip("tone.vgz", kDeviceRate, 1, 1000);
  Sound tone = LoadSound(*ctx, "tone.vgz");
  ASSERT_TRUE(tone);
  const double full = ToneLevelDb();
  for (int32_t volume : {0, -2000}) {
    for (int32_t pan : {-10000, -5000, -600, 0, 600, 5000, 10000}) {
      SoundPlay(tone, pan, volume);
      // 500 ms hold a whole number of periods of the tone.
      const Stereo out = Render(500);
      // Pan and volume are hundredths of a decibel: the side away from the pan loses |pan|/100 dB
      // and volume/100 dB applies to both; pan 600 with volume -2000 expects left at full - 26 and
      // right at full - 20.
      const double expected[2] = {full + (volume - std::max(pan, 0)) / 100.0,
                                  full + (volume + std::min(pan, 0)) / 100.0};
      for (size_t channel : {kLeft, kRight}) {
        const double level = LevelDb(out, channel);
        const std::string where = "pan " + std::to_string(pan) + " volume " +
                                  std::to_string(volume) + " channel " + std::to_string(channel);
        if (expected[channel] <= full - 100) {
          // The far channel of a full pan: 100 dB down is below OpenAL's floor.
          EXPECT_LE(level, full - 80) << where;
        } else {
          EXPECT_NEAR(level, expected[channel], 0.5) << where;
        }
      }
    }
  }
}

// Each layout is recorded with distinct tones per channel; the rendered sides must carry the
// listed frequencies at the tone's full level.
TEST_F(OpenAlPlaybackTest, ClipChannelsReachTheirOwnSideInEveryLayout) {
  struct Case {
    uint16_t channels;
    uint16_t bits;
    double leftHz, rightHz;        // recorded
    double heardLeft, heardRight;  // rendered
  };
  // Mono cases put 440 Hz in the one channel and expect it on both sides; the last stereo case has
  // a silent right channel.
  const std::vector<Case> cases{
      {1, 16, 440, 0, 440, 440},    {1, 8, 440, 0, 440, 440}, {2, 16, 440, 1000, 440, 1000},
      {2, 8, 440, 1000, 440, 1000}, {2, 16, 440, 0, 440, 0},
  };
  for (const Case& c : cases) {
    const std::string what =
        std::to_string(c.channels) + " channels, " + std::to_string(c.bits) + " bits";
    WriteSamplesClip("layout.vgz", PcmFormat(kDeviceRate, c.channels, c.bits),
                     TwoToneSamples(kDeviceRate, c.channels, c.bits, c.leftHz, c.rightHz, 600));
    Sound clip = LoadSound(*ctx, "layout.vgz");
    ASSERT_TRUE(clip) << what;
    SoundPlay(clip, 0, 0);
    const Stereo out = Render(500);
    EXPECT_NEAR(ToneFrequency(out, kLeft), c.heardLeft, c.heardLeft * 0.01) << what;
    if (c.heardRight == 0) {
      // A right channel recorded at 0 Hz must come out exactly silent, not merely quiet.
      EXPECT_EQ(LevelDb(out, kRight), kSilentDb) << what;
    } else {
      EXPECT_NEAR(ToneFrequency(out, kRight), c.heardRight, c.heardRight * 0.01) << what;
    }
    // 8000 of 32768 in both bit depths.
    EXPECT_NEAR(LevelDb(out, kLeft), ToneLevelDb(), 0.5) << what;
    SoundRelease(clip);
  }
}

TEST_F(OpenAlPlaybackTest, OnlyVariableRateClipsChangeRate) {
  enum class Kind { Plain, VariableRate, Spatial };
  struct Case {
    Kind kind;
    std::function<void(Sound)> play;
    double heardHz;
    const char* what;
  };
  const auto play = [](Sound s) { SoundPlay(s, 0, 0); };
  const auto loopAt30000 = [](Sound s) { SoundLoopFrequency(s, 0, 0, 30000); };
  // A variable-rate clip at the asked 30000 gives 440 × 30000 / 22050 ≈ 599 Hz, and played without
  // a rate it runs at 44000, about 878 Hz; plain and 3D clips keep 440 Hz whatever is asked.
  const std::vector<Case> cases{
      {Kind::VariableRate, loopAt30000, kToneHz * 30000 / 22050, "variable-rate at 30000"},
      {Kind::VariableRate, play, kToneHz * 44000 / 22050, "variable-rate at the base rate"},
      {Kind::Plain, play, kToneHz, "plain with the base rate asked"},
      {Kind::Plain, loopAt30000, kToneHz, "plain with 30000 asked"},
      {Kind::Spatial, play, kToneHz, "3D with the base rate asked"},
  };
  WriteClip("tone22050.vgz", 22050, 1, 2000);
  for (const Case& c : cases) {
    Sound clip = c.kind == Kind::Plain          ? LoadSound(*ctx, "tone22050.vgz")
                 : c.kind == Kind::VariableRate ? LoadSoundVariableRate(*ctx, "tone22050.vgz")
                                                : LoadSound3D(*ctx, "tone22050.vgz");
    ASSERT_TRUE(clip) << c.what;
    c.play(clip);
    const Stereo out = Render(500);
    EXPECT_NEAR(ToneFrequency(out, kLeft), c.heardHz, c.heardHz * 0.01) << c.what;
    SoundRelease(clip);
  }
}

// Render covers 800 ms, longer than either clip, so each must have ended and report stopped
// afterwards.
TEST_F(OpenAlPlaybackTest, OneShotsLastTheirLengthAtTheirRateAndThenReportStopped) {
  WriteClip("shot.vgz", 22050, 1, 500);
  struct Case {
    Sound clip;
    double seconds;
    const char* what;
  };
  // The variable-rate copy plays at 44000, so its 500 ms of samples last 0.5 × 22050 / 44000 ≈
  // 0.25 s.
  const std::vector<Case> cases{
      {LoadSound(*ctx, "shot.vgz"), 0.5, "plain at its own 22050"},
      {LoadSoundVariableRate(*ctx, "shot.vgz"), 0.5 * 22050 / 44000, "variable-rate at 44000"},
  };
  for (const Case& c : cases) {
    SoundPlay(c.clip, 0, 0);
    EXPECT_TRUE(SoundIsPlaying(c.clip)) << c.what;
    EXPECT_FALSE(SoundIsLooping(c.clip)) << c.what;
    const Stereo out = Render(800);
    EXPECT_NEAR(double(SoundingFrames(out)), c.seconds * kDeviceRate,
                0.01 * c.seconds * kDeviceRate)
        << c.what;
    EXPECT_FALSE(SoundIsPlaying(c.clip)) << c.what;
    EXPECT_FALSE(SoundIsLooping(c.clip)) << c.what;
  }
}

// A looping clip reports looping but never playing.
TEST_F(OpenAlPlaybackTest, LoopsReportLoopingAndNeverPlaying) {
  WriteClip("loop.vgz", 22050, 1, 200);
  Sound loop = LoadSound(*ctx, "loop.vgz");
  SoundLoop(loop, 0, 0);
  for (int round = 0; round < 3; ++round) {
    EXPECT_FALSE(SoundIsPlaying(loop));
    EXPECT_TRUE(SoundIsLooping(loop));
    const Stereo out = Render(150);
    // Renders of 150 ms against a 200 ms clip cross the loop point at 200 and 400 ms, and every
    // frame must sound, so there is no gap at the wrap; out.size() / 2 is the stereo frame count.
    EXPECT_EQ(SoundingFrames(out), out.size() / 2) << "round " << round;
  }
  SoundStop(loop);
  EXPECT_FALSE(SoundIsPlaying(loop));
  EXPECT_FALSE(SoundIsLooping(loop));
}

TEST_F(OpenAlPlaybackTest, PlayOnAPlayingClipRestartsIt) {
  WriteClip("a.vgz", 22050, 1, 1000);
  Sound a = LoadSound(*ctx, "a.vgz");
  SoundPlay(a, 0, 0);
  Render(300);
  // About 6615 frames after 300 ms; a second SoundPlay must reset the position to 0.
  EXPECT_NEAR(double(device.PositionFrames(a.buffer)), ClipFrames(300, 22050), 4);
  SoundPlay(a, 0, 0);
  EXPECT_EQ(device.PositionFrames(a.buffer), 0u);
  Render(100);
  EXPECT_NEAR(double(device.PositionFrames(a.buffer)), ClipFrames(100, 22050), 4);
  EXPECT_TRUE(SoundIsPlaying(a));
}

TEST_F(OpenAlPlaybackTest, StopHoldsThePositionAndResumeLoopContinuesFromIt) {
  WriteClip("a.vgz", 22050, 1, 1000);
  Sound a = LoadSound(*ctx, "a.vgz");
  SoundLoop(a, 0, 0);
  Render(300);
  SoundStop(a);
  // Stopping keeps the position reached, and SoundResumeLoop continues from it rather than from 0.
  const uint64_t stoppedAt = device.PositionFrames(a.buffer);
  EXPECT_NEAR(double(stoppedAt), ClipFrames(300, 22050), 4);
  EXPECT_EQ(SoundingFrames(Render(200)), 0u) << "silent while stopped";
  EXPECT_EQ(device.PositionFrames(a.buffer), stoppedAt);
  SoundResumeLoop(a, 0, 0);
  EXPECT_TRUE(SoundIsLooping(a));
  Render(100);
  EXPECT_NEAR(double(device.PositionFrames(a.buffer)), double(stoppedAt) + ClipFrames(100, 22050),
              4);
}

TEST_F(OpenAlPlaybackTest, UpdateLoopChangesAPlayingLoopWithoutRestartingIt) {
  WriteClip("ball.vgz", 22050, 1, 2000);
  Sound ball = LoadSoundVariableRate(*ctx, "ball.vgz");
  SoundLoop(ball, 0, 0);
  Render(300);
  const uint64_t before = device.PositionFrames(ball.buffer);
  // Pan 5000 and volume -600 give left (-600 - 5000) / 100 = -56 dB and right -6 dB, and rate
  // 30000 about 599 Hz; the position must not go back, so the loop is not restarted.
  SoundUpdateLoop(ball, 5000, -600, 30000);
  EXPECT_GE(device.PositionFrames(ball.buffer), before);
  // Skip the short glide OpenAL makes to new gains on a playing source.
  const Stereo out = After(Render(550), 50);
  EXPECT_NEAR(ToneFrequency(out, kRight), kToneHz * 30000 / 22050, kToneHz * 30000 / 22050 * 0.01);
  EXPECT_NEAR(LevelDb(out, kLeft), ToneLevelDb() - 56, 0.5);
  EXPECT_NEAR(LevelDb(out, kRight), ToneLevelDb() - 6, 0.5);
  EXPECT_TRUE(SoundIsLooping(ball));
}

TEST_F(OpenAlPlaybackTest, RefusedRequestsKeepThePreviousSetting) {
  WriteClip("ball.vgz", 22050, 1, 2000);
  WriteClip("plain.vgz", 22050, 1, 2000);
  WriteClip("space.vgz", 22050, 1, 2000);
  Sound ball = LoadSoundVariableRate(*ctx, "ball.vgz");
  Sound plain = LoadSound(*ctx, "plain.vgz");
  Sound space = LoadSound3D(*ctx, "space.vgz");
  // After valid settings, out-of-range pan, volume and rate, a rate on a plain clip, pan on a 3D
  // clip, a 3D position on a plain clip, minimum distance 0 and a NaN position are all refused;
  // the playback below shows the earlier settings still held.
  ASSERT_TRUE(device.SetPan(ball.buffer, 5000));
  ASSERT_TRUE(device.SetVolume(ball.buffer, -600));
  ASSERT_TRUE(device.SetRate(ball.buffer, 30000));
  for (int32_t pan : {-10001, 10001}) EXPECT_FALSE(device.SetPan(ball.buffer, pan));
  for (int32_t volume : {1, -10001}) EXPECT_FALSE(device.SetVolume(ball.buffer, volume));
  for (uint32_t rate : {99u, 200001u}) EXPECT_FALSE(device.SetRate(ball.buffer, rate));
  EXPECT_FALSE(device.SetRate(plain.buffer, 30000));
  EXPECT_FALSE(device.SetPan(space.buffer, 5000));
  EXPECT_FALSE(device.SetPosition3D(plain.buffer, 1, 0, 0));
  EXPECT_FALSE(device.SetMinDistance3D(space.buffer, 0));
  EXPECT_FALSE(device.SetPosition3D(space.buffer, NAN, 0, 0));

  device.Play(ball.buffer, true);
  const Stereo out = Render(500);
  EXPECT_NEAR(ToneFrequency(out, kRight), kToneHz * 30000 / 22050, kToneHz * 30000 / 22050 * 0.01);
  EXPECT_NEAR(LevelDb(out, kLeft), ToneLevelDb() - 56, 0.5);
  EXPECT_NEAR(LevelDb(out, kRight), ToneLevelDb() - 6, 0.5);
}

TEST_F(OpenAlPlaybackTest, AMatchWorthOfClipsLoadsBesideTheMenus) {
  // OpenAL Soft allows 256 sources unless asked for more; each clip uses two.
  WriteClip("short.vgz", 22050, 1, 10);
  std::vector<Sound> clips;
  // By the count above, 400 clips need 800 sources, more than the default 256.
  for (int i = 0; i < 400; ++i) {
    clips.push_back(LoadSound(*ctx, "short.vgz"));
    ASSERT_TRUE(clips.back()) << "clip " << i;
  }
  SoundPlay(clips.back(), 0, 0);
  EXPECT_GT(SoundingFrames(Render(50)), 0u);
  for (Sound& clip : clips) SoundRelease(clip);
}

TEST(OpenAlDeviceTest, CreateBufferRefusesWhatItCannotPlay) {
  platform::OpenAlAudioDevice device{{.loopback = true, .loopbackRate = kDeviceRate}};
  const std::vector<uint8_t> tone = ToneSamples(22050, 1, 50);
  const std::vector<uint8_t> stereo = ToneSamples(22050, 2, 50);
  using platform::BufferKind;
  // Creation fails while the device is not open.
  EXPECT_EQ(device.CreateBuffer(BufferKind::Plain, PcmFormat(22050, 1), tone, "closed"),
            platform::kNoBuffer);
  ASSERT_TRUE(device.Open());
  struct Case {
    BufferKind kind;
    platform::WaveFormat format;
    std::span<const uint8_t> samples;
    const char* what;
  };
  platform::WaveFormat float32 = PcmFormat(22050, 1, 32);
  float32.formatTag = 3;
  // After Open, 24-bit, float (format tag 3), three channels, a partial frame, no data and stereo
  // for 3D are refused, while mono 3D is accepted.
  const std::vector<Case> cases{
      {BufferKind::Plain, PcmFormat(22050, 1, 24), tone, "24 bits"},
      {BufferKind::Plain, float32, tone, "float"},
      {BufferKind::Plain, PcmFormat(22050, 3), tone, "three channels"},
      {BufferKind::Plain, PcmFormat(22050, 2), std::span(stereo).first(3), "less than a frame"},
      {BufferKind::VariableRate, PcmFormat(22050, 1), {}, "no data"},
      {BufferKind::Spatial, PcmFormat(22050, 2), stereo, "stereo in 3D"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(device.CreateBuffer(c.kind, c.format, c.samples, c.what), platform::kNoBuffer)
        << c.what;
  }
  EXPECT_NE(device.CreateBuffer(BufferKind::Spatial, PcmFormat(22050, 1), tone, "mono 3D"),
            platform::kNoBuffer);
}

TEST(OpenAlDeviceTest, ClosingFreesEveryClipAndTheDeviceOpensAgain) {
  platform::OpenAlAudioDevice device{{.loopback = true, .loopbackRate = kDeviceRate}};
  const std::vector<uint8_t> tone = ToneSamples(22050, 1, 500);
  ASSERT_TRUE(device.Open());
  const platform::BufferId old =
      device.CreateBuffer(platform::BufferKind::Plain, PcmFormat(22050, 1), tone, "old");
  device.Play(old, true);
  device.Close();
  // Close frees every clip: the old id reports status 0 and Render returns nothing.
  EXPECT_EQ(device.Status(old), 0u);
  EXPECT_TRUE(device.Render(10).empty());
  ASSERT_TRUE(device.Open());
  device.Play(old, true);
  // Ids created after reopening differ from the old one, which stays dead.
  EXPECT_EQ(device.Status(old), 0u) << "a handle from before Close stays dead";
  const platform::BufferId fresh =
      device.CreateBuffer(platform::BufferKind::Plain, PcmFormat(22050, 1), tone, "fresh");
  ASSERT_NE(fresh, platform::kNoBuffer);
  EXPECT_NE(fresh, old);
  device.Play(fresh, false);
  EXPECT_EQ(device.Status(fresh), platform::kStatusPlaying);
  EXPECT_GT(SoundingFrames(device.Render(100)), 0u);
}

TEST_F(OpenAlPlaybackTest, PlainWaveFilesPlayCentredAtFullLevelLikeAClip) {
  // The same tone as a clip at pan 0 and volume 0, then as plain wave files.
  WriteClip("tone.vgz", kDeviceRate, 1, 1000);
  Sound tone = LoadSound(*ctx, "tone.vgz");
  ASSERT_TRUE(tone);
  SoundPlay(tone, 0, 0);
  const Stereo clip = Render(500);
  SoundStop(tone);

  // Both mono and stereo wave files must match the centred clip at full level on each side within
  // 0.5 dB.
  for (const uint16_t channels : {uint16_t(1), uint16_t(2)}) {
    SCOPED_TRACE(std::to_string(channels) + " channels");
    WriteBytes("game\\say_config_first.wav",
               platform::BuildRiffWave(PcmFormat(kDeviceRate, channels),
                                       ToneSamples(kDeviceRate, channels, 1000)));
    ASSERT_TRUE(device.PlayWaveFile((gameDir / "game" / "say_config_first.wav").string(), false));
    const Stereo wave = Render(500);
    for (size_t channel : {kLeft, kRight}) {
      EXPECT_NEAR(LevelDb(wave, channel), LevelDb(clip, channel), 0.5) << "channel " << channel;
      EXPECT_NEAR(LevelDb(wave, channel), ToneLevelDb(), 0.5) << "channel " << channel;
    }
  }
}

TEST_F(OpenAlPlaybackTest, MutedDeviceIsSilentAndComesBackAsItWas) {
  WriteClip("tone.vgz", kDeviceRate, 1, 1000);
  Sound tone = LoadSound(*ctx, "tone.vgz");
  ASSERT_TRUE(tone);
  // Pan -600 with volume -300 puts left at -3 dB and right at -9 dB, so the restore is checked on
  // unequal channels.
  SoundLoop(tone, -600, -300);
  const Stereo before = Render(500);

  // Muting silences output without stopping the loop; after unmuting each channel must come back
  // within 0.1 dB of its level before.
  device.SetMuted(true);
  Render(50);  // OpenAL glides to a new gain within a few milliseconds
  EXPECT_EQ(TotalLevelDb(Render(500)), kSilentDb);
  EXPECT_TRUE(SoundIsLooping(tone)) << "the clip plays on, unheard";
  device.SetMuted(true);  // a second loss of focus changes nothing

  device.SetMuted(false);
  Render(50);
  const Stereo after = Render(500);
  for (size_t channel : {kLeft, kRight}) {
    EXPECT_NEAR(LevelDb(after, channel), LevelDb(before, channel), 0.1) << "channel " << channel;
  }
}

}  // namespace
