#include "game/match/partner_match.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "game/context/game_context.h"
#include "game/match/match_clips.h"
#include "game/match/match_score.h"
#include "game/match/opponent_crowd.h"
#include "game/match/partner_messages.h"
#include "game/match/partner_record.h"
#include "game/match/rally_common.h"
#include "game/partner/partner_link.h"
#include "game/screens/help.h"
#include "game/screens/intro_exit.h"
#include "game/screens/score_announcer.h"
#include "game/shell/state_machine.h"
#include "platform/keyboard/virtual_keys.h"

namespace ci = clip_index;
namespace vk = platform::vk;

namespace {

constexpr int32_t kStartBallSpeed = 15;
constexpr int32_t kSpeedPerHit = 20;
constexpr int32_t kQuietestBall = -2000;
constexpr int32_t kOutgoingStartDrop = 200;
constexpr int32_t kLaunchPanLimit = 6000;
constexpr int32_t kPartnerHitVolume = -1500;
constexpr uint32_t kPartnerHitWaitMs = 300;

Sound Clip(GameContext& ctx, size_t index) {
  return ctx.MatchClips[index];
}

Sound BallClip(GameContext& ctx, const BallSlot& slot) {
  return MatchClip(ctx, size_t(slot.clipIndex));
}

// Against a partner the balls keep the base rate.
void SoundBall(GameContext& ctx, const BallSlot& slot) {
  SoundResumeLoop(BallClip(ctx, slot), slot.pan, slot.volume);
}

bool InPlay(const GameContext& ctx) {
  return ctx.GameState == StateMatchPartner && ctx.partnerMatchRunning;
}

void ReleasePartnerClips(GameContext& ctx) {
  ReleaseMatchClips(ctx);
  ctx.partnerMatchRunning = false;
}

// "*3", the event digit and the zone; nowhere to say on a zone's border.
void SendZoneEvent(GameContext& ctx, char event) {
  const int zone = ZoneDigit(ctx.playerX);
  if (zone < 0) return;
  const std::string text{'*', '3', event, char('0' + zone)};
  SendToPartner(ctx, partner_channel::kEvent, text);
}

// --- the ball ------------------------------------------------------------------

// The slot of a ball placed in half 0 (left) or 1 (right), by one of two rules.
int SlotForHalf(int half) {
  const bool firstRule = std::rand() % 2 == 0;
  if (half == 0) return std::rand() % 5;
  return firstRule ? std::rand() % 5 + 6 : std::rand() % 5 + 5;
}

void IncomingFlight(GameContext& ctx) {
  for (BallSlot& slot : ctx.BallSlots) {
    if (!slot.active) continue;
    slot.volume += ctx.partnerBallSpeed;
    SoundBall(ctx, slot);
    if (slot.volume > 0) {
      slot.active = false;
      SoundStop(BallClip(ctx, slot));
      ctx.partnerBallSpeed = kStartBallSpeed;
      PartnerLosePoint(ctx);
    }
  }
}

// A ball struck away fades until the partner's stroke or the point clears it.
void OutgoingFlight(GameContext& ctx) {
  for (BallSlot& slot : ctx.BallSlots) {
    if (!slot.active) continue;
    slot.volume -= ctx.partnerBallSpeed;
    SoundBall(ctx, slot);
  }
}

void MovementStep(GameContext& ctx) {
  const RunStep step = RunAlongBaseline(ctx);
  if (step == RunStep::Stood) return;
  for (const BallSlot& slot : ctx.BallSlots) {
    if (slot.active) SoundBall(ctx, slot);
  }
  if (step == RunStep::Fell) SendZoneEvent(ctx, '2');
}

void RallyStep(GameContext& ctx) {
  if (ctx.ballIncoming) {
    IncomingFlight(ctx);
  } else {
    OutgoingFlight(ctx);
  }
  if (ctx.runDirection != 0) MovementStep(ctx);
}

// --- strokes -------------------------------------------------------------------

enum class Stroke { Straight, Angled };

void SwingAtNothing(GameContext& ctx) {
  SoundPlay(Clip(ctx, ci::kSwingAtNothing), 0, 0);
  ctx.swingMisses += 1;
  if (ctx.swingMisses > 2) {
    ctx.swingMisses = 0;
    PartnerLosePoint(ctx);
    return;
  }
  SendZoneEvent(ctx, '1');
}

// The ball goes to the partner's half across from where it was struck: the
// text names the receiver's half and the pan of the hit there.
void SendBallAway(GameContext& ctx, int ownHalf, size_t strokeClip, const char* text) {
  PlaceBall(ctx, ownHalf, ownHalf, false);
  SoundPlay(Clip(ctx, strokeClip), 0, 0);
  SendToPartner(ctx, partner_channel::kStroke, text);
}

void HitBall(GameContext& ctx, BallSlot& slot, Stroke stroke, bool leftSide) {
  slot.active = false;
  SoundStop(BallClip(ctx, slot));
  CountApplause(ctx, ctx.partnerApplauseCountdown, ctx.PartnerBackgroundVolume);
  ctx.partnerBallSpeed += kSpeedPerHit;
  ctx.swingMisses = 0;
  const bool leftHalf = ctx.playerX < 0;
  if (stroke == Stroke::Straight) {
    SendBallAway(ctx, leftHalf ? 0 : 1, ci::kStrokeStraight, leftHalf ? "#12" : "#00");
    return;
  }
  // An angled stroke across the body, from the wrong half of the court.
  if ((leftSide && ctx.playerX > 0) || (!leftSide && ctx.playerX < 0)) {
    PlayEcho(ctx, PairAt(ctx, ci::kOut));
    PartnerLosePoint(ctx);
    return;
  }
  const size_t clip = leftSide ? ci::kStrokeLeft : ci::kStrokeRight;
  SendBallAway(ctx, leftHalf ? 1 : 0, clip, leftHalf ? "#02" : "#10");
}

void StrikeKey(GameContext& ctx, Stroke stroke, bool repeat, bool leftSide) {
  if (stroke == Stroke::Angled && BusyForKeys(ctx)) return;
  if (repeat || ctx.fallen || BallsInFlight(ctx) == 0 || !ctx.ballIncoming) return;
  const int j = StruckSlot(ctx);
  if (j < 0) {
    SwingAtNothing(ctx);
  } else {
    HitBall(ctx, ctx.BallSlots[size_t(j)], stroke, leftSide);
  }
}

// --- other keys ------------------------------------------------------------------

void Serve(GameContext& ctx, bool repeat) {
  StopAnnouncements(ctx);
  if (BusyForKeys(ctx) || repeat || !ctx.iServe || ctx.serveReady != -1) return;
  ctx.serveReady = 0;
  SoundPlay(Clip(ctx, ci::kNewBall), 0, 0);
  ctx.partnerBallSpeed = kStartBallSpeed;
  PlaceBall(ctx, 2, 2, false);
  ctx.swingMisses = 0;
  SendToPartner(ctx, partner_channel::kStroke, "#21");
}

// The run does not start again by itself: the player is heard getting up.
void GetUp(GameContext& ctx) {
  if (!ctx.fallen) return;
  ctx.fallen = false;
  SoundPlay(Clip(ctx, ci::kUp), 0, 0);
  SendZoneEvent(ctx, '3');
}

void PauseKey(GameContext& ctx) {
  if (!SendToPartner(ctx, partner_channel::kPause, "*1")) return;
  ClearBall(ctx);
  PausePartnerMatch(ctx);
}

// The server may bring back the score of the last match with this partner;
// the partner's game is asked to do the same.
void RecordKey(GameContext& ctx) {
  if (!ctx.InvitationExchanged || !ctx.iServe) return;
  ChannelSend(ctx, kInvitationChannel, "#");
  LoadPartnerRecord(ctx);
}

void ChatKey(GameContext& ctx, bool repeat) {
  if (repeat || ctx.lostPointPending) return;
  if (SwitchToChat(ctx)) SendToPartner(ctx, kChatChannel, "#");
}

// The keys heard while a point is pending or a result is voiced.
bool AlwaysKey(GameContext& ctx, uint32_t key, bool repeat, bool leftSide) {
  switch (key) {
    case vk::kEnter:
      Serve(ctx, repeat);
      return true;
    case vk::kSpace:
      StrikeKey(ctx, Stroke::Straight, repeat, leftSide);
      return true;
    case vk::kControl:
      StrikeKey(ctx, Stroke::Angled, repeat, leftSide);
      return true;
    case vk::kUp:
      GetUp(ctx);
      return true;
    case vk::kDown:
      StartSprint(ctx);
      return true;
    case vk::Letter('P'):
      PauseKey(ctx);
      return true;
    case vk::kF3:
      RecordKey(ctx);
      return true;
    case vk::kF4:
      ChatKey(ctx, repeat);
      return true;
    default:
      return false;
  }
}

void RunKey(GameContext& ctx, uint32_t key) {
  if (BusyForKeys(ctx)) return;
  if (key == vk::kLeft) StartRunning(ctx, 1);
  if (key == vk::kRight) StartRunning(ctx, 2);
}

// Any key ends the wait for the lost-connection clip: on to the next stage.
void LeaveAfterLostConnection(GameContext& ctx) {
  ctx.TimerActive = 0;
  AdvanceStage(ctx);
  ReleasePartnerClips(ctx);
  ctx.lostConnection = 0;
}

// Escape, and every failed send.
void QuitPartnerMatch(GameContext& ctx) {
  ctx.Score = uint32_t(ctx.Match.playerSets);
  LeavePartnerMatch(ctx);
  ChannelSend(ctx, partner_channel::kGame, "&");
  NetworkTeardown(ctx);
}

// The lost-connection clip has ended: the match is over.
bool LostConnectionTick(GameContext& ctx) {
  if (!ctx.lostConnection) return false;
  if (SoundIsPlaying(Clip(ctx, ci::kLostConnection))) return true;
  ctx.TimerActive = 0;
  ctx.GameState = StateGameOver;
  ReleasePartnerClips(ctx);
  PlayEndingSound(ctx);
  return true;
}

// Only a result freezes the rally; the other stages move on beside it.
bool ResultHoldsTick(GameContext& ctx) {
  const bool resultOpen = ctx.AnnounceStages.resultStage;
  AdvanceAnnouncements(ctx);
  return resultOpen;
}

void ResetPartnerFields(GameContext& ctx) {
  ctx.EndingKind = 3;
  ctx.partnerPaused = 0;
  ctx.lostConnection = 0;
  ctx.EndedBySaving = false;
  ctx.iServe = 1;
  ctx.lostPointPending = false;
  ctx.wonPointPending = false;
  ClearAnnouncementStages(ctx);
  ctx.fallen = false;
  ctx.ballIncoming = false;
  ctx.sprint = false;
  ctx.atSideLine = false;
  ctx.joystickRun = false;
  ctx.tickParity = 0;
  ctx.runDirection = 0;
  ctx.playerX = 0;
  ctx.fatigueCount = 0;
  ctx.serveReady = -1;
  ResetMatchScore(ctx);
  ctx.Difficulty = 6;
  ctx.partnerBallSpeed = kStartBallSpeed;
  ctx.swingMisses = 0;
  ctx.Score = 0;
  ctx.EchoDelay = 100;
  ctx.lastBallVolume = kQuietestBall;
  ctx.partnerApplauseCountdown = 0;
}

}  // namespace

bool PartnerMatchRunning(const GameContext& ctx) {
  return ctx.partnerMatchRunning;
}

bool SendToPartner(GameContext& ctx, int channel, std::string_view text) {
  if (ChannelSend(ctx, channel, text)) return true;
  ConnectionFailed(ctx);
  return false;
}

bool InitPartnerMatch(GameContext& ctx) {
  if (!LoadPartnerClips(ctx)) return false;
  ctx.partnerMatchRunning = true;
  SoundLoop(Clip(ctx, ci::kBackground), 0, ctx.PartnerBackgroundVolume);
  ctx.PartnerBackgroundVolume = 0;
  ResetPartnerFields(ctx);
  ctx.fatigueLimit = RandomFatigueLimit();
  ctx.TimerActive = 1;
  ctx.OnlineScore = 1;
  for (size_t j = 0; j < kBallSlotCount; ++j) {
    ctx.BallSlots[j].active = false;
    ctx.BallSlots[j].clipIndex = int32_t(ci::kBallFirst + j);
  }
  AnnounceSetNumber(ctx);
  return true;
}

void PartnerMatchTick(GameContext& ctx) {
  if (!ctx.partnerMatchRunning) return;
  if (ResultHoldsTick(ctx)) return;
  if (ctx.lostConnection) {
    // A partner who is gone can no longer take part in settling a point.
    ctx.lostPointPending = ctx.wonPointPending = false;
  }
  if (ctx.lostPointPending) {
    ctx.lostPointPending = false;
    AwardPointToPartner(ctx);
    if (!InPlay(ctx)) return;
  }
  if (ctx.wonPointPending) {
    ctx.wonPointPending = false;
    SettleWonPoint(ctx);
    if (!InPlay(ctx)) return;
  }
  if (ctx.MatchHelpActive) return;
  if (LostConnectionTick(ctx)) return;
  ctx.tickParity += 1;
  if (ctx.tickParity % 2 == 1) return;
  ctx.tickParity = 0;
  RallyStep(ctx);
}

void PartnerMatchKey(GameContext& ctx, uint32_t key, bool repeat, bool leftSide) {
  if (!ctx.partnerMatchRunning) return;
  if (ctx.MatchHelpActive) {
    HelpKey(ctx, key);
    return;
  }
  if (ctx.partnerPaused) {
    if (key == vk::Letter('P') && SendToPartner(ctx, partner_channel::kPause, "*2")) {
      ResumePartnerMatch(ctx);
    }
    return;
  }
  if (key == vk::kEscape) {
    QuitPartnerMatch(ctx);
    return;
  }
  if (ctx.lostConnection) {
    LeaveAfterLostConnection(ctx);
    return;
  }
  key = MapStrokeKey(key, leftSide);
  if (AlwaysKey(ctx, key, repeat, leftSide)) return;
  if (BackgroundVolumeKey(ctx, key, ctx.PartnerBackgroundVolume)) return;
  if (MatchScoreKey(ctx, key, leftSide)) return;
  RunKey(ctx, key);
}

void PartnerMatchKeyUp(GameContext& ctx, uint32_t key) {
  if (ctx.partnerMatchRunning) MatchKeyUp(ctx, key);
}

void PartnerMatchJoystick(GameContext& ctx, uint32_t key, bool pressed) {
  MatchJoystick(ctx, key, pressed, PartnerMatchKey, PartnerMatchKeyUp);
}

bool StartPartnerHelp(GameContext& ctx) {
  if (!ctx.partnerMatchRunning || !HelpOpen(ctx, HelpPartnerMatch)) return false;
  ctx.MatchHelpActive = true;
  ctx.TimerActive = 0;
  StopMatchClips(ctx);
  StopScoreVoice(ctx);
  ClearBall(ctx);
  if (ChannelSend(ctx, partner_channel::kPause, "*1")) return true;
  // The partner cannot be paused: no help over a match that is being left.
  HelpDiscard(ctx);
  ConnectionFailed(ctx);
  return false;
}

void ReturnFromPartnerHelp(GameContext& ctx) {
  ResumePartnerMatch(ctx);
  SendToPartner(ctx, partner_channel::kPause, "*2");
}

bool SwitchToChat(GameContext& ctx) {
  if (!ctx.partnerMatchRunning) return false;
  if (!ctx.LinkRoutes.ChatOpen || !ctx.LinkRoutes.ChatOpen(ctx)) {
    ctx.TimerActive = 1;
    return false;
  }
  StopMatchClips(ctx);
  ctx.GameState = StateChat;
  AnnounceStage& stages = ctx.AnnounceStages;
  stages.pointsStage1 = stages.pointsStage2 = false;
  stages.gamesStage1 = stages.gamesStage2 = false;
  stages.gameNumberStage = false;
  ClearBall(ctx);
  return true;
}

void PausePartnerMatch(GameContext& ctx) {
  if (!ctx.partnerMatchRunning) return;
  ctx.TimerActive = 0;
  ctx.partnerPaused = 1;
  StopMatchClips(ctx);
  SoundPlay(Clip(ctx, ci::kPartnerPause), 0, 0);
  StopScoreVoice(ctx);
  SoundLoop(Clip(ctx, ci::kPause), 0, 0);
}

void ResumePartnerMatch(GameContext& ctx) {
  if (!ctx.partnerMatchRunning) return;
  if (ctx.MatchHelpActive) {
    // The help closes and comes back here through the state machine.
    HelpKey(ctx, vk::kEscape);
    return;
  }
  ctx.partnerPaused = 0;
  SoundStop(Clip(ctx, ci::kPause));
  SoundLoop(Clip(ctx, ci::kBackground), 0, ctx.PartnerBackgroundVolume);
  ctx.GameState = StateMatchPartner;
  ClearBall(ctx);
  ctx.TimerActive = 1;
}

void PlaceBall(GameContext& ctx, int h, int p, bool fromPartner) {
  if (!InPlay(ctx)) return;
  for (BallSlot& slot : ctx.BallSlots) {
    if (!slot.active) continue;
    slot.active = false;
    SoundStop(BallClip(ctx, slot));
    ctx.lastBallVolume = std::max(slot.volume, kQuietestBall);
  }
  ctx.ballIncoming = fromPartner;
  if (fromPartner) {
    SoundPlay(Clip(ctx, ci::kOpponentBlow), p, kPartnerHitVolume);
    MatchWait(kPartnerHitWaitMs);
  }
  if (h == 2) h = std::rand() % 2 == 0 ? 0 : 1;
  if (h != 0 && h != 1) return;
  const int j = SlotForHalf(h);
  BallSlot& slot = ctx.BallSlots[size_t(j)];
  slot.pan = std::clamp(1000 * j - ctx.playerX - 5500, -kLaunchPanLimit, kLaunchPanLimit);
  slot.volume = fromPartner ? ctx.lastBallVolume : ctx.lastBallVolume - kOutgoingStartDrop;
  slot.active = true;
}

void ClearBall(GameContext& ctx) {
  ClearBalls(ctx);
  ctx.serveReady = ctx.iServe ? -1 : 0;
}

void PartnerLosePoint(GameContext& ctx) {
  ClearBalls(ctx);
  CrowdGroan(ctx, ctx.PartnerBackgroundVolume);
  ctx.lostPointPending = true;
  ctx.partnerBallSpeed = kStartBallSpeed;
}

void PartnerWinPointEffects(GameContext& ctx) {
  ClearBalls(ctx);
  CrowdCheer(ctx, ctx.PartnerBackgroundVolume);
  ctx.wonPointPending = true;
  ctx.partnerBallSpeed = kStartBallSpeed;
}

void ConnectionFailed(GameContext& ctx) {
  // A partner already known to be gone is being said goodbye to: the
  // lost-connection clip plays and the tick ends the match after it.
  if (!ctx.partnerMatchRunning || ctx.lostConnection) return;
  SoundPlayAndWait(Clip(ctx, ci::kLostConnection), 0, 0);
  // Straight out, as Escape in play would: neither the help nor a pause may
  // hold on to a match whose partner cannot be reached.
  if (ctx.MatchHelpActive) HelpDiscard(ctx);
  QuitPartnerMatch(ctx);
}

void PartnerLost(GameContext& ctx) {
  if (!ctx.partnerMatchRunning || ctx.lostConnection) return;
  ctx.Score = uint32_t(ctx.Match.playerSets);
  if (ctx.ChatActive && ctx.LinkRoutes.ChatClose) ctx.LinkRoutes.ChatClose(ctx);
  // Nothing may wait for a partner who is gone: the clip is heard, then the
  // match ends by itself.
  if (ctx.MatchHelpActive) HelpDiscard(ctx);
  ctx.partnerPaused = 0;
  ctx.GameState = StateMatchPartner;
  ctx.TimerActive = 1;
  StopMatchClips(ctx);
  SoundPlay(Clip(ctx, ci::kLostConnection), 0, 0);
  ctx.lostConnection = 1;
  NetworkTeardown(ctx);
}

void LeavePartnerMatch(GameContext& ctx) {
  ctx.TimerActive = 0;
  StopAnnouncements(ctx);
  ctx.GameState = StateGameOver;
  ReleasePartnerClips(ctx);
  PlayEndingSound(ctx);
}
