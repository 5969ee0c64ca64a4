#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/sound/sound.h"
#include "tests/platform/openal_test_support.h"

namespace {

using namespace openal_testing;
using testing_support::PcmFormat;

class OpenAlSpatialTest : public OpenAlLoopbackTest {
 protected:
  void SetUp() override {
    OpenAlLoopbackTest::SetUp();
    WriteSamplesClip("noise.vgz", PcmFormat(kDeviceRate, 1), NoiseSamples(kDeviceRate, 1000));
    noise = LoadSound3D(*ctx, "noise.vgz");
    control = GetSound3DControl(noise);
    listener = CreateListener(*ctx);
    ASSERT_TRUE(noise && control && listener);
  }

  // Renders the noise from one place, after the glide to a new place is over.
  Stereo From(float x, float y, float z, float minDistance = 1, int32_t volume = 0) {
    SoundSetMinDistance3D(control, minDistance);
    SoundSetPosition3D(control, x, y, z);
    SoundPlay(noise, 0, volume);
    return After(Render(400), 50);
  }

  Sound noise;
  Sound3DControl control;
  SoundListener listener;
};

TEST_F(OpenAlSpatialTest, ASoundToOneSideIsLouderInThatEar) {
  const Stereo right = From(2, 0, 0);
  EXPECT_GT(LevelDb(right, kRight), LevelDb(right, kLeft) + 3);
  const Stereo left = From(-2, 0, 0);
  EXPECT_GT(LevelDb(left, kLeft), LevelDb(left, kRight) + 3);
  // Pan has no hold on a 3D clip.
  SoundSetPosition3D(control, 2, 0, 0);
  SoundPlay(noise, -10000, 0);
  const Stereo panned = After(Render(400), 50);
  EXPECT_GT(LevelDb(panned, kRight), LevelDb(panned, kLeft) + 3);
}

TEST_F(OpenAlSpatialTest, LoudnessFollowsDistanceBeyondTheMinimumDistanceAndVolume) {
  struct Case {
    float x, z;  // a direction; the reference is 1 m that way, minimum distance 1, full volume
    float distance, minDistance;
    int32_t volume;
    double relativeDb;
    const char* what;
  };
  const double fourTimesFarther = -20 * std::log10(4.0);
  const std::vector<Case> cases{
      {0, 1, 4, 1, 0, fourTimesFarther, "ahead, four times the minimum distance"},
      {0, -1, 4, 1, 0, fourTimesFarther, "behind, four times the minimum distance"},
      {1, 0, 4, 1, 0, fourTimesFarther, "right, four times the minimum distance"},
      {0, 1, 4, 4, 0, 0, "ahead at a minimum distance of 4"},
      {0, 1, 0.5f, 1, 0, 0, "ahead within the minimum distance"},
      {0, 1, 1, 1, -600, -6, "ahead at volume -600"},
  };
  for (const Case& c : cases) {
    const double reference = TotalLevelDb(From(c.x, 0, c.z));
    const double level =
        TotalLevelDb(From(c.x * c.distance, 0, c.z * c.distance, c.minDistance, c.volume));
    EXPECT_NEAR(level - reference, c.relativeDb, 0.5) << c.what;
  }
}

// The head shadows sound from behind: with HRTF the same source is clearly
// quieter there (about 5 dB with OpenAL Soft's own data set). This also tells
// DirectSound's "ahead" from OpenAL's.
TEST_F(OpenAlSpatialTest, AheadSoundsLouderThanBehindThroughHrtf) {
  if (!device.HrtfEnabled()) GTEST_SKIP() << "OpenAL Soft offers no HRTF on this device";
  const double ahead = TotalLevelDb(From(0, 0, 2));
  const double behind = TotalLevelDb(From(0, 0, -2));
  EXPECT_GT(ahead, behind + 2);
}

}  // namespace
