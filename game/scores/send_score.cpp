/*
 * Runs the score-sending screen. On Y it builds a submit address from the profile and context,
 * appends the score, and fetches it. After waiting kScoreStoreWaitMs, it swaps the script name to
 * query the place and speaks it. ScoreRequest carries the state from BuildScoreRequest through
 * SendScore to QueryPlace, so the place query repeats every submit parameter, score included. The
 * clips live in SendScoreClips from SendScoreEnter until LeaveForMainMenu releases them.
 */
#include "game/scores/send_score.h"

#include <string>

#include "game/context/game_context.h"
#include "game/partner/lobby_web.h"
#include "game/partner/web_get.h"
#include "game/screens/main_menu.h"
#include "game/screens/score_announcer.h"
#include "game/sound/bank.h"
#include "platform/clock/clock.h"
#include "platform/keyboard/virtual_keys.h"
#include "platform/registry.h"
#include "profile/profile.h"

namespace {

constexpr std::string_view kSubmitScript = "/courtwise/top1.php";
constexpr std::string_view kPlaceScript = "/courtwise/top2.php";

Sound Clip(const GameContext& ctx, SendScoreClip clip) {
  return ctx.SendScoreClips[clip];
}

void LeaveForMainMenu(GameContext& ctx) {
  StopBank(ctx.SendScoreClips);
  ReleaseBank(ctx.SendScoreClips);
  ReturnToMainMenu(ctx);
}

// The server stores the score when the address opens; whether its answer can
// be read afterwards does not matter.
bool SubmitAddressOpened(const WebAnswer& answer) {
  return answer.kind == WebAnswer::Ok || answer.kind == WebAnswer::ReadFailed;
}

}  // namespace

bool SendScoreEnter(GameContext& ctx) {
  if (!LoadBank(ctx, ctx.SendScoreClips, kSendScoreClipNames)) return false;
  SoundPlay(Clip(ctx, SendScoreCheckConnected), 0, 0);
  return true;
}

void SendScoreKey(GameContext& ctx, uint32_t key) {
  if (key == platform::vk::Letter('Y')) {
    // Stopping the question first keeps it from playing over the sending clips. LeaveForMainMenu
    // stops the bank again before releasing it.
    StopBank(ctx.SendScoreClips);
    SendScore(ctx);
    LeaveForMainMenu(ctx);
  } else if (key == platform::vk::Letter('N') || key == platform::vk::kEscape) {
    LeaveForMainMenu(ctx);
  }
}

void SendScore(GameContext& ctx) {
  if (!BuildScoreRequest(ctx)) {
    SoundPlayAndWait(Clip(ctx, SendScoreConfigFirst), 0, 0);
    return;
  }
  SoundPlayAndWait(Clip(ctx, SendScoreSending), 0, 0);
  // The digits go after the trailing "&score=" that BuildScoreRequest left; a score of 420 ends
  // the address with "&score=420".
  ctx.ScoreRequest += std::to_string(ctx.Score);
  // When the address did not open, Score is kept and neither the wait nor the place query follows.
  if (!SubmitAddressOpened(WebGet(ctx, ctx.ScoreRequest))) return;
  platform::Registry().clock->SleepMs(kScoreStoreWaitMs);
  QueryPlace(ctx);
  ctx.Score = 0;
}

bool BuildScoreRequest(GameContext& ctx) {
  const auto fields = profile::ReadFields(ctx.BasePath + profile::kFileName);
  if (!fields) return false;
  const auto& [firstName, lastName, email, login] = *fields;
  ctx.ScoreRequest = ctx.ServerAddress;
  ctx.ScoreRequest += kSubmitScript;
  ctx.ScoreRequest += "?id=" + PercentEncode(ctx.PlayerIdentifier);
  ctx.ScoreRequest += "&first_name=" + PercentEncode(firstName);
  ctx.ScoreRequest += "&last_name=" + PercentEncode(lastName);
  ctx.ScoreRequest += "&addr=" + PercentEncode(email);
  ctx.ScoreRequest += "&country=" + PercentEncode(login);
  ctx.ScoreRequest += "&level=" + std::to_string(ctx.OnlineScore);
  ctx.ScoreRequest += "&d_level=" + std::to_string(ctx.Difficulty);
  ctx.ScoreRequest += "&score=";
  return true;
}

// Only the script's own name is swapped: a player's name that happens to
// contain it reaches the server unchanged.
void QueryPlace(GameContext& ctx) {
  // Searching from the end of ServerAddress finds the script name the builder put right after it,
  // skipping any occurrence inside the server address itself.
  const size_t script = ctx.ScoreRequest.find(kSubmitScript, ctx.ServerAddress.size());
  if (script == std::string::npos) return;
  ctx.ScoreRequest.replace(script, kSubmitScript.size(), kPlaceScript);
  const WebAnswer answer = WebGet(ctx, ctx.ScoreRequest);
  if (answer.kind != WebAnswer::Ok) return;
  const int32_t place = PlaceOfAnswer(answer.text);
  if (place == 0) SayNotEnough(ctx);
  if (place > 0) SayPlace(ctx, place);
}

int32_t PlaceOfAnswer(std::string_view body) {
  if (body.empty()) return 0;
  const char first = body.front();
  // A leading '1' means 1 when it stands alone and 10 when more follows, as in "10". "7" gives 7,
  // and a body such as "x" gives -1.
  if (first == '1') return body.size() == 1 ? 1 : 10;
  if (first >= '2' && first <= '9') return first - '0';
  return -1;
}
