#pragma once

#include <cstdint>
#include <string_view>

struct GameContext;

// The match against a partner: the screen of StateMatchPartner. Each game
// plays a whole court from its own player's side; the one ball, the strokes,
// misses, falls, pauses, serve turns and the score cross the partner link.

// Loads the partner clip set and starts the match at set 1, game 1, this
// game serving (the invited game hands the serve over afterwards). False
// when the clips did not load.
bool InitPartnerMatch(GameContext& ctx);
void PartnerMatchTick(GameContext& ctx);
void PartnerMatchKey(GameContext& ctx, uint32_t key, bool repeat, bool leftSide);
void PartnerMatchKeyUp(GameContext& ctx, uint32_t key);
void PartnerMatchJoystick(GameContext& ctx, uint32_t key, bool pressed);

// F1: the help opens over the match and the partner's game pauses. False
// when the help cannot open, or the partner could not be told.
bool StartPartnerHelp(GameContext& ctx);
// The help closed: play again here and at the partner's game.
void ReturnFromPartnerHelp(GameContext& ctx);
// F4, or the partner opened the chat: false when the chat does not open.
bool SwitchToChat(GameContext& ctx);

// Pause and resume, for P here or the pause channel from the partner.
void PausePartnerMatch(GameContext& ctx);
void ResumePartnerMatch(GameContext& ctx);

// Puts the one ball in flight: h 0 the left half, 1 the right half, 2 either
// (drawn); p the pan of the partner's hit when the ball comes from the
// partner. Outside state StateMatchPartner nothing happens.
void PlaceBall(GameContext& ctx, int h, int p, bool fromPartner);
// Every ball away; the server may serve again.
void ClearBall(GameContext& ctx);

// The local side of a point lost or won: balls away, the crowd, and the
// point left pending for the next tick.
void PartnerLosePoint(GameContext& ctx);
void PartnerWinPointEffects(GameContext& ctx);

// A send to the partner failed: the lost-connection clip is heard in full
// and the match is left.
void ConnectionFailed(GameContext& ctx);
// The partner quit or the link closed: the lost-connection clip, then the
// end of the match.
void PartnerLost(GameContext& ctx);
// Every way out of the partner match: silence, release the clip set, the
// ending clip.
void LeavePartnerMatch(GameContext& ctx);

// A send of the partner match; a failure has already led to ConnectionFailed.
bool SendToPartner(GameContext& ctx, int channel, std::string_view text);
// The partner match is in play, paused, in help or in chat: its clip set is
// loaded and its messages count.
bool PartnerMatchRunning(const GameContext& ctx);
