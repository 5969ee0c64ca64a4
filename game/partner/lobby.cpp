/*
 * Runs the lobby screen from keys and ticks, and takes the partner link's invitation callbacks.
 * LobbyEnter loads the clips, opens the link and announces the player. LobbyTick then walks a
 * chain of clips (key help, entry announcement, name spelling) driven by the flags in LobbyAreas,
 * and refetches the list on a timer. Keys go first to SituationKey, whose meaning depends on
 * whether an invitation was sent, is being asked or awaits an answer, and then to AnswerKey. Both
 * sides of an invitation end in StartPartnerMatch or LeaveLobby, which release the bank;
 * LeaveLobby also tears the link down.
 */
#include "game/partner/lobby.h"

#include <string>

#include "game/context/game_context.h"
#include "game/partner/lobby_web.h"
#include "game/partner/partner_link.h"
#include "game/screens/help.h"
#include "game/screens/main_menu.h"
#include "game/screens/score_announcer.h"
#include "game/shell/state_machine.h"
#include "game/sound/bank.h"
#include "game/speech/speech_link.h"
#include "platform/keyboard/virtual_keys.h"

namespace {

// The channel that carries the hello and the match's short messages; on the partner's side an "&"
// arriving here is routed to PartnerLost.
constexpr int kGameChannel = 0;

void PlayLobbyClip(GameContext& ctx, LobbyClip clip) {
  SoundPlay(ctx.LobbyClips[clip], 0, 0);
}

bool LobbyClipPlaying(const GameContext& ctx, LobbyClip clip) {
  return SoundIsPlaying(ctx.LobbyClips[clip]);
}

void CloseBank(GameContext& ctx) {
  StopBank(ctx.LobbyClips);
  ReleaseBank(ctx.LobbyClips);
}

void ClearSituation(GameContext& ctx) {
  ctx.LobbySpellingActive = 0;
  ctx.InvitationSent = false;
  ctx.QuestionPlaying = false;
  ctx.AnswerPending = false;
}

bool InvitationOpen(const GameContext& ctx) {
  return ctx.InvitationSent || ctx.QuestionPlaying || ctx.AnswerPending;
}

// The way-back position PartnerCount also passes: at most 999 entries are listed, so its entry
// exists and holds an empty Login.
bool CursorOnEntry(const GameContext& ctx) {
  return ctx.PartnerCursor >= 0 && ctx.PartnerCursor < int32_t(kPartnerListSize);
}

const PartnerEntry& EntryAtCursor(const GameContext& ctx) {
  return ctx.PartnerList[size_t(ctx.PartnerCursor)];
}

void AskTheQuestionAgain(GameContext& ctx) {
  SilenceLobby(ctx);
  PlayLobbyClip(ctx, LobbyQuestion);
  ctx.QuestionPlaying = true;
}

// Wraps over PartnerCount + 1 positions, the last one being the way back. With PartnerCount 3, Up
// from 0 gives -1, which wraps to 3; Down from 3 gives 4, which wraps to 0.
void MoveCursor(GameContext& ctx, int32_t step) {
  ctx.PartnerCursor += step;
  if (ctx.PartnerCursor < 0) ctx.PartnerCursor = ctx.PartnerCount;
  if (ctx.PartnerCursor > ctx.PartnerCount) ctx.PartnerCursor = 0;
  AnnounceEntry(ctx);
}

void EnterOnEntry(GameContext& ctx) {
  if (ctx.PartnerCursor == -1) ctx.PartnerCursor = 0;
  if (ctx.PartnerCursor == ctx.PartnerCount) {
    LeaveLobby(ctx);
    return;
  }
  LobbyChoose(ctx);
}

// Enter, Space and the arrows: what they do depends on the invitation.
bool SituationKey(GameContext& ctx, uint32_t key) {
  namespace vk = platform::vk;
  if (key != vk::kEnter && key != vk::kSpace && key != vk::kUp && key != vk::kDown) return false;
  if (ctx.InvitationSent) {
    PlayLobbyClip(ctx, LobbyWaitAnswer);
  } else if (ctx.QuestionPlaying || ctx.AnswerPending) {
    if (key == vk::kSpace)
      SpeakEntry(ctx);
    else
      AskTheQuestionAgain(ctx);
  } else if (key == vk::kEnter) {
    EnterOnEntry(ctx);
  } else if (key == vk::kSpace) {
    SpeakEntry(ctx);
  } else {
    MoveCursor(ctx, key == vk::kUp ? -1 : 1);
  }
  return true;
}

void AnswerKey(GameContext& ctx, uint32_t key) {
  switch (key) {
    case platform::vk::kEscape:
      LeaveLobby(ctx);
      break;
    case 'N':
      // N only answers a received invitation: "2" tells the inviter it was declined, then this
      // side leaves.
      if (!ctx.AnswerPending) break;
      ChannelSend(ctx, kInvitationChannel, "2");
      LeaveLobby(ctx);
      break;
    case 'Y':
      // Y sends "1" and stays here: the inviter then connects the game channels, and its hello on
      // channel 0 starts the match.
      if (ctx.AnswerPending) ChannelSend(ctx, kInvitationChannel, "1");
      break;
    case platform::vk::kF3:
      // F3 announces the player again and refetches the list, but only while no invitation is
      // open.
      if (!InvitationOpen(ctx)) LobbyAnnounce(ctx);
      break;
    default:
      break;
  }
}

// Fills entry 0 from the invitation's text; false when a separator is missing.
bool TakeInviter(GameContext& ctx, std::string_view text) {
  // The text is what follows "!" in the inviter's handshake. "ann|Ann|Lee" gives Login ann,
  // FirstName Ann and LastName Lee; everything after the second bar, including any further bars,
  // goes to LastName.
  PartnerEntry& inviter = ctx.PartnerList[0];
  size_t bar = text.find('|');
  if (bar == std::string_view::npos) return false;
  inviter.Login = text.substr(0, bar);
  text.remove_prefix(bar + 1);
  bar = text.find('|');
  if (bar == std::string_view::npos) return false;
  inviter.FirstName = text.substr(0, bar);
  inviter.LastName = text.substr(bar + 1);
  return true;
}

}  // namespace

bool LobbyEnter(GameContext& ctx) {
  // The bank is loaded first, so every later failure releases it; a failed listen also closes what
  // NetworkCreate opened.
  if (!LoadBank(ctx, ctx.LobbyClips, kLobbyClipNames)) return false;
  ctx.ChannelBusy.fill(false);
  if (!NetworkCreate(ctx)) {
    CloseBank(ctx);
    return false;
  }
  if (!NetworkListen(ctx)) {
    CloseBank(ctx);
    NetworkTeardown(ctx);
    return false;
  }
  ctx.PartnerCursor = -1;
  ctx.PreviousPartnerCount = -1;
  ctx.NameSpellPending = false;
  ctx.AcceptedSide = false;
  ctx.InvitationExchanged = false;
  ctx.Declined = false;
  ClearSituation(ctx);
  ctx.RefreshTicks = 0;
  // The lobby lives on its ticks (key help, spelling, refresh), whatever the
  // menu left the gate at.
  ctx.TimerActive = 1;
  StartSpeechServer(ctx);
  SoundLoop(ctx.LobbyClips[LobbyMusic], 0, 0);
  return LobbyAnnounce(ctx);
}

void LeaveLobby(GameContext& ctx) {
  CloseBank(ctx);
  ClearSituation(ctx);
  SpellStop(ctx);
  ReturnToMainMenu(ctx);
  NetworkTeardown(ctx);
}

bool StartPartnerMatch(GameContext& ctx) {
  // The state is set before EnterStateScreen and put back when it fails; the "&" then makes the
  // partner's game report the partner as lost.
  ctx.GameState = StateMatchPartner;
  if (!EnterStateScreen(ctx)) {
    ctx.GameState = StateLobby;
    ChannelSend(ctx, kGameChannel, "&");
    return false;
  }
  CloseBank(ctx);
  ClearSituation(ctx);
  ctx.NameSpellPending = false;
  SpellStop(ctx);
  return true;
}

void SilenceLobby(GameContext& ctx) {
  ctx.NameSpellPending = false;
  ctx.LobbySpellingActive = 0;
  for (size_t clip = 0; clip < ctx.LobbyClips.size(); ++clip) {
    if (clip != LobbyMusic) SoundStop(ctx.LobbyClips[clip]);
  }
  SpellStop(ctx);
  CutSpeech(ctx);
}

void AnnounceEntry(GameContext& ctx) {
  SilenceLobby(ctx);
  if (!CursorOnEntry(ctx)) return;
  const std::string& login = EntryAtCursor(ctx).Login;
  // Login "0" is the empty list's placeholder and an empty Login is the way back. A real partner
  // gets the partner clip first, and LobbyTick spells the login once that clip ends.
  if (login == "0") {
    PlayLobbyClip(ctx, LobbyNoPartner);
  } else if (login.empty()) {
    PlayLobbyClip(ctx, LobbyReturn);
  } else {
    PlayLobbyClip(ctx, LobbyPartner);
    ctx.NameSpellPending = true;
  }
}

void SpeakEntry(GameContext& ctx) {
  if (!CursorOnEntry(ctx) || ctx.PartnerCursor == ctx.PartnerCount) return;
  const PartnerEntry& entry = EntryAtCursor(ctx);
  const std::string_view login = TrimWhiteSpace(entry.Login);
  if (login == "0") return;
  SilenceLobby(ctx);
  if (ctx.SpeechWindow.empty()) return;
  SpeakText(ctx, std::string(login) + ", " + entry.FirstName + " " + entry.LastName);
}

void LobbyKey(GameContext& ctx, uint32_t key) {
  if (ctx.Declined) return;
  if (ctx.MatchHelpActive) {
    HelpKey(ctx, key);
    return;
  }
  if (!SituationKey(ctx, key)) AnswerKey(ctx, key);
}

void LobbyTick(GameContext& ctx) {
  // Each tick serves the first pending stage and returns while its clip still plays: declined
  // clip, key help, question, partner clip, then spelling steps and the refresh.
  if (ctx.Declined) {
    if (LobbyClipPlaying(ctx, LobbyDeclinedClip)) return;
    ctx.Declined = false;
    LeaveLobby(ctx);
    return;
  }
  if (ctx.PartnerCursor == -1) {
    if (LobbyClipPlaying(ctx, LobbyKeysHelp)) return;
    ctx.PartnerCursor = 0;
    AnnounceEntry(ctx);
    return;
  }
  if (ctx.QuestionPlaying) {
    if (LobbyClipPlaying(ctx, LobbyQuestion)) return;
    ctx.QuestionPlaying = false;
    ctx.AnswerPending = true;
    ctx.PartnerCursor = 0;
    AnnounceEntry(ctx);
  }
  if (ctx.NameSpellPending) {
    if (LobbyClipPlaying(ctx, LobbyPartner)) return;
    ctx.NameSpellPending = false;
    if (CursorOnEntry(ctx)) SpellOut(ctx, EntryAtCursor(ctx).Login);
    ctx.LobbySpellingActive = 1;
    return;
  }
  if (ctx.LobbySpellingActive) ctx.LobbySpellingActive = SpellStep(ctx) ? 1 : 0;
  if (InvitationOpen(ctx)) return;
  // The refresh is paused while an invitation is open. With kRefreshAfterTicks 900, the list is
  // refetched on the 901st counted tick, and LobbyFetchList sets the cursor back to -1 so the key
  // help replays.
  if (++ctx.RefreshTicks > kRefreshAfterTicks) {
    ctx.RefreshTicks = 0;
    LobbyAnnounce(ctx);
  }
}

void RecordInvitation(GameContext& ctx, std::string_view ownLogin, std::string_view secondValue,
                      std::string_view partnerLogin, std::string_view partnerAddress) {
  ctx.InvitationSent = true;
  SilenceLobby(ctx);
  // Entry 0 is filled in the field order that PartnerAccepted reads back: LastName holds the
  // partner's login and FirstName the second value. This gives ConnectGameChannels the same
  // arguments that LobbyChoose would pass.
  ctx.PartnerList[0] = PartnerEntry{std::string(ownLogin), std::string(secondValue),
                                    std::string(partnerLogin), std::string(partnerAddress)};
  PlayLobbyClip(ctx, LobbyWaitAnswer);
  ctx.InvitationExchanged = true;
}

// Outside the lobby its clips are released: an invitation from a third game
// must not disturb whatever screen runs, so it is left unanswered.
void ReceiveInvitation(GameContext& ctx, std::string_view text) {
  if (ctx.GameState != StateLobby) return;
  if (!TakeInviter(ctx, text)) return;
  // Both flags are set at once: Y and N work while the question still plays, and LobbyTick
  // announces the inviter in entry 0 when it ends.
  ctx.QuestionPlaying = true;
  ctx.AnswerPending = true;
  PlayLobbyClip(ctx, LobbyQuestion);
  ctx.PartnerCursor = 0;
}

// Only an invitation this lobby sent is answered: a late or stray "1" after
// the lobby was left starts nothing.
void PartnerAccepted(GameContext& ctx) {
  if (ctx.GameState != StateLobby || !ctx.InvitationSent) return;
  const PartnerEntry& invitation = ctx.PartnerList[0];
  // A failed connection and a failed match start both end in the main menu; StartPartnerMatch has
  // already told the partner with "&".
  if (!ConnectGameChannels(ctx, invitation.LastName, invitation.Address, invitation.Login,
                           invitation.FirstName)) {
    SoundPlayAndWait(ctx.LobbyClips[LobbyCantConnectToPartner], 0, 0);
    LeaveLobby(ctx);
    return;
  }
  if (!StartPartnerMatch(ctx)) LeaveLobby(ctx);
}

void PartnerDeclined(GameContext& ctx) {
  if (ctx.GameState != StateLobby || !ctx.InvitationSent) return;
  ctx.QuestionPlaying = false;
  ctx.AnswerPending = false;
  ctx.InvitationSent = false;
  PlayLobbyClip(ctx, LobbyDeclinedClip);
  ctx.Declined = true;
}

void InvitationChannelClosed(GameContext& ctx) {
  if (ctx.GameState == StateLobby) LeaveLobby(ctx);
}
