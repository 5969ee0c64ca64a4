#pragma once

#include <array>
#include <cstdint>

#include "game/sound/sound.h"

// The areas of the match screens: clip set, score, balls and players.
// GameContext gathers them, so every field is reached as ctx.Field.

constexpr size_t kMatchClipCount = 100;
// The partner match loads two more clips after the 100 of the match.
constexpr size_t kPartnerClipCount = 102;
constexpr size_t kBallSlotCount = 11;

// Points, games and sets of one match, and who serves.
struct MatchScore {
  int32_t playerPoints = 0;
  int32_t opponentPoints = 0;
  int32_t playerGames = 0;
  int32_t opponentGames = 0;
  int32_t playerSets = 0;
  int32_t opponentSets = 0;
  int32_t gameNumber = 0;
  int32_t setsPlayed = 0;
  int32_t server = 1;  // 1 the player, 2 the opponent
  bool playerServes = true;
};

// The chained parts of an announcement still to be heard, in the order the
// timer moves them on.
struct AnnounceStage {
  bool resultStage = false;
  bool setNumberStage = false;
  bool gameNumberStage = false;
  bool setsStage1 = false;
  bool setsStage2 = false;
  bool gamesStage1 = false;
  bool gamesStage2 = false;
  bool pointsStage1 = false;
  bool pointsStage2 = false;
};

// One ball the opponent hit. Slot j is launched from 1000*j - 5500 on the
// court and always sounds through clip 16 + j.
struct BallSlot {
  bool active = false;
  int32_t pan = 0;  // where it is heard, seen from the player
  int32_t clipIndex = 0;
  int32_t volume = 0;  // -2000 at launch; the ball arrives when it passes 0
};

struct MatchAreas {
  // Match against a partner: whose serve it is (the partner link sets both
  // from the serve channel).
  uint8_t iServe = 0;
  int32_t serveReady = 0;  // -1: Enter may serve now (only if iServe)

  // Clip set: the match's 100, or the partner match's 102.
  std::array<Sound, kPartnerClipCount> MatchClips{};
  std::array<Sound3DControl, 4> ApplauseControls{};
  SoundListener MatchListener{};

  // Score and announcements
  MatchScore Match{};
  AnnounceStage AnnounceStages{};
  int32_t EchoDelay = 100;
  bool crowdMissPlaying = false;
  bool crowdCheerPlaying = false;

  // Rally
  std::array<BallSlot, kBallSlotCount> BallSlots{};
  int32_t playerX = 0;
  int32_t runDirection = 0;  // 0 none, 1 left, 2 right
  bool sprint = false;
  bool fallen = false;
  bool atSideLine = false;
  int32_t fatigueLimit = 100;
  int32_t fatigueCount = 0;
  int32_t ballLimit = -1;  // -1 waits for the player's serve
  int32_t swingMisses = 0;
  int32_t ballSpeed = 1;
  int32_t opponentBlowPan = 0;
  int32_t tickParity = 0;
  int32_t paused = 0;
  bool joystickRun = false;

  // Opponent and crowd
  int32_t opponentStamina = 0;
  int32_t launchCounter = 0;
  int32_t applauseCountdown = 0;
  int32_t BackgroundVolume = 0;  // kept from one match to the next

  // Match against a partner: one ball between the two games.
  bool partnerMatchRunning = false;  // its clip set is loaded; its messages count
  bool ballIncoming = false;         // the ball comes towards the player
  int32_t partnerBallSpeed = 15;     // volume change per rally step
  int32_t lastBallVolume = -2000;    // where the last cleared ball was heard
  bool lostPointPending = false;     // the next tick gives the point to the partner
  bool wonPointPending = false;      // the next tick settles a point won
  int32_t partnerPaused = 0;
  int32_t lostConnection = 0;  // the partner is gone; the lost-connection clip plays
  int32_t PartnerBackgroundVolume = 0;
  int32_t partnerApplauseCountdown = 0;
};
