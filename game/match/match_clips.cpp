/*
 * Names and loads the two clip sets that the match screens play from ctx.MatchClips. The partner
 * set is built at compile time from the match's 100 names, with eight entries replaced or added,
 * which gives 102. Loading first creates the listener and then runs through ranges of slots, each
 * loaded with its own loader. Any failure releases the whole bank and the listener. Once loaded,
 * the 3D controls of the applause clips are fetched; release stops the clips, drops those
 * controls, then the bank, and then the listener. Most clips sit in adjacent pairs, which PairAt
 * and PlayEcho play on opposite sides.
 */
#include "game/match/match_clips.h"

#include <array>
#include <span>
#include <string_view>

#include "game/context/game_context.h"
#include "game/sound/bank.h"
#include "platform/clock/clock.h"
#include "platform/registry.h"

namespace {

using std::string_view;

// Most names appear twice in a row because PairAt takes a clip and the one after it as a left and
// right pair.
constexpr std::array<string_view, kMatchClipCount> kClipNames = {
    "level1\\bgrn.vgz",    "level1\\run.vgz",     "level1\\fall.vgz",     "level1\\up.vgz",
    "level1\\side1.vgz",   "level1\\middle.vgz",  "level1\\blow.vgz",     "level1\\err.vgz",
    "level1\\apl1.vgz",    "level1\\apl2.vgz",    "level1\\apl3.vgz",     "level1\\apl4.vgz",
    "level1\\miss.vgz",    "level1\\miss.vgz",    "level1\\new_ball.vgz", "game\\pause.vgz",
    "level1\\ball.vgz",    "level1\\ball.vgz",    "level1\\ball.vgz",     "level1\\ball.vgz",
    "level1\\ball.vgz",    "level1\\ball.vgz",    "level1\\ball.vgz",     "level1\\ball.vgz",
    "level1\\ball.vgz",    "level1\\ball.vgz",    "level1\\ball.vgz",     "level1\\serv1.vgz",
    "level1\\serv1.vgz",   "level1\\serv2.vgz",   "level1\\serv2.vgz",    "level1\\0.vgz",
    "level1\\0.vgz",       "level1\\1.vgz",       "level1\\1.vgz",        "level1\\2.vgz",
    "level1\\2.vgz",       "level1\\3.vgz",       "level1\\3.vgz",        "level1\\4.vgz",
    "level1\\4.vgz",       "level1\\5.vgz",       "level1\\5.vgz",        "level1\\6.vgz",
    "level1\\6.vgz",       "level1\\g1.vgz",      "level1\\g1.vgz",       "level1\\g2.vgz",
    "level1\\g2.vgz",      "level1\\g3.vgz",      "level1\\g3.vgz",       "level1\\g4.vgz",
    "level1\\g4.vgz",      "level1\\g5.vgz",      "level1\\g5.vgz",       "level1\\out.vgz",
    "level1\\out.vgz",     "level1\\success.vgz", "level1\\success.vgz",  "level1\\7.vgz",
    "level1\\7.vgz",       "level1\\blow3.vgz",   "level1\\blow2.vgz",    "level1\\blow3.vgz",
    "level1\\g6.vgz",      "level1\\g6.vgz",      "level1\\g7.vgz",       "level1\\g7.vgz",
    "level1\\g8.vgz",      "level1\\g8.vgz",      "level1\\g9.vgz",       "level1\\g9.vgz",
    "level1\\g10.vgz",     "level1\\g10.vgz",     "level1\\g11.vgz",      "level1\\g11.vgz",
    "level1\\g12.vgz",     "level1\\g12.vgz",     "level1\\15.vgz",       "level1\\15.vgz",
    "level1\\30.vgz",      "level1\\30.vgz",      "level1\\40.vgz",       "level1\\40.vgz",
    "level1\\drawn.vgz",   "level1\\drawn.vgz",   "level1\\win1.vgz",     "level1\\win1.vgz",
    "level1\\win2.vgz",    "level1\\win2.vgz",    "level1\\s1.vgz",       "level1\\s1.vgz",
    "level1\\s2.vgz",      "level1\\s2.vgz",      "level1\\s3.vgz",       "level1\\s3.vgz",
    "level1\\won_set.vgz", "level1\\won_set.vgz", "level1\\lose_set.vgz", "level1\\lose_set.vgz",
};

// Runs of the clip set that share a loader: the run clip and the ball clips
// change their pitch, the applause is placed in space.
struct LoaderRun {
  size_t first;
  size_t count;
  SoundLoader loader;
};

// The runs cover slots 0 to 99 with no gaps: 0+1, 1+1, 2+6 ends at 8, 8+4 at 12, 12+4 at 16, 16+11
// at 27, and 27+73 at 100. The 11 ball clips start at slot 16.
constexpr std::array<LoaderRun, 7> kLoaderRuns = {{
    {0, 1, LoadSound},
    {1, 1, LoadSoundVariableRate},
    {2, 6, LoadSound},
    {8, 4, LoadSound3D},
    {12, 4, LoadSound},
    {16, 11, LoadSoundVariableRate},
    {27, 73, LoadSound},
}};

// Where the partner match's set differs from the match's.
struct PartnerClip {
  size_t index;
  string_view name;
};

// Slots 100 and 101 lie past the match set and exist only in the partner set.
constexpr std::array<PartnerClip, 8> kPartnerDifferences = {{
    {29, "level2\\serv2.vgz"},
    {30, "level2\\serv2.vgz"},
    {88, "level2\\win2.vgz"},
    {89, "level2\\win2.vgz"},
    {98, "level2\\lose_set.vgz"},
    {99, "level2\\lose_set.vgz"},
    {100, "level2\\pause.vgz"},
    {101, "level2\\lost_connection.vgz"},
}};

// Its balls keep the base rate: no frequency control.
constexpr std::array<LoaderRun, 7> kPartnerLoaderRuns = {{
    {0, 1, LoadSound},
    {1, 1, LoadSoundVariableRate},
    {2, 6, LoadSound},
    {8, 4, LoadSound3D},
    {12, 4, LoadSound},
    {16, 11, LoadSound},
    {27, 75, LoadSound},
}};

constexpr std::array<string_view, kPartnerClipCount> PartnerNames() {
  std::array<string_view, kPartnerClipCount> names{};
  // Starts from the match names and then applies the differences; being constexpr, the table is
  // complete before the program runs.
  for (size_t i = 0; i < kMatchClipCount; ++i) names[i] = kClipNames[i];
  for (const PartnerClip& clip : kPartnerDifferences) names[clip.index] = clip.name;
  return names;
}

constexpr std::array<string_view, kPartnerClipCount> kPartnerClipNames = PartnerNames();

template <size_t Names, size_t Runs>
bool LoadAllRuns(GameContext& ctx, const std::array<string_view, Names>& clipNames,
                 const std::array<LoaderRun, Runs>& runs) {
  const std::span<Sound> clips(ctx.MatchClips);
  const std::span<const string_view> names(clipNames);
  for (const LoaderRun& run : runs) {
    if (!LoadBank(ctx, clips.subspan(run.first, run.count), names.subspan(run.first, run.count),
                  run.loader)) {
      // Releases the whole bank, including the clips earlier runs already loaded.
      ReleaseBank(clips);
      return false;
    }
  }
  return true;
}

template <size_t Names, size_t Runs>
bool LoadClipSet(GameContext& ctx, const std::array<string_view, Names>& clipNames,
                 const std::array<LoaderRun, Runs>& runs) {
  // The listener is created before any clip loads and is released again if a clip fails.
  ctx.MatchListener = CreateListener(ctx);
  if (!ctx.MatchListener) return false;
  if (!LoadAllRuns(ctx, clipNames, runs)) {
    SoundRelease(ctx.MatchListener);
    return false;
  }
  for (size_t i = 0; i < clip_index::kApplauseCount; ++i) {
    // The applause controls are taken only after every run has loaded.
    ctx.ApplauseControls[i] = GetSound3DControl(ctx.MatchClips[clip_index::kApplauseFirst + i]);
  }
  return true;
}

}  // namespace

std::string_view MatchClipName(size_t index) {
  // Indexes past the match set give an empty name.
  return index < kMatchClipCount ? kClipNames[index] : std::string_view{};
}

bool LoadMatchClips(GameContext& ctx) {
  return LoadClipSet(ctx, kClipNames, kLoaderRuns);
}

std::string_view PartnerClipName(size_t index) {
  return index < kPartnerClipCount ? kPartnerClipNames[index] : std::string_view{};
}

bool LoadPartnerClips(GameContext& ctx) {
  return LoadClipSet(ctx, kPartnerClipNames, kPartnerLoaderRuns);
}

void StopMatchClips(GameContext& ctx) {
  StopBank(ctx.MatchClips);
}

void ReleaseMatchClips(GameContext& ctx) {
  StopMatchClips(ctx);
  for (Sound3DControl& control : ctx.ApplauseControls) SoundRelease(control);
  ReleaseBank(ctx.MatchClips);
  SoundRelease(ctx.MatchListener);
}

Sound MatchClip(GameContext& ctx, size_t index) {
  // Checks against the larger partner count; an index beyond it gives an empty Sound.
  return index < kPartnerClipCount ? ctx.MatchClips[index] : Sound{};
}

ClipPair PairAt(GameContext& ctx, size_t first) {
  // kNoPair gives an empty pair, so callers need no check of their own.
  if (first == kNoPair) return {};
  return ClipPair{MatchClip(ctx, first), MatchClip(ctx, first + 1)};
}

bool PairPlaying(GameContext& ctx, size_t first) {
  const ClipPair pair = PairAt(ctx, first);
  return SoundIsPlaying(pair.right) || SoundIsPlaying(pair.left);
}

void MatchWait(uint32_t milliseconds) {
  // Blocks the caller for the whole wait; a wait of 0 returns at once.
  if (milliseconds > 0) platform::Registry().clock->SleepMs(milliseconds);
}

void PlayEcho(GameContext& ctx, ClipPair pair) {
  // The right clip plays at pan 5000 and the left follows at -5000 after EchoDelay ms (100 from
  // StartComputerMatch), so the call blocks for that long.
  SoundPlay(pair.right, 5000, 0);
  MatchWait(uint32_t(ctx.EchoDelay));
  SoundPlay(pair.left, -5000, 0);
}
