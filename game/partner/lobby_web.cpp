/*
 * Builds the web lobby's request addresses, fetches them with WebGet and turns the answers into
 * the lobby's partner list or an invitation. Each answer is checked twice: the transport result
 * picks a failure clip, and a first character other than "0" plays the server-error clip. Either
 * way the player hears the clip to its end and the lobby is left. LobbyChoose then hands the
 * chosen partner to the partner link, either inviting it or connecting the game channels at once.
 */
#include "game/partner/lobby_web.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "game/context/game_context.h"
#include "game/partner/lobby.h"
#include "game/partner/partner_link.h"
#include "game/partner/web_get.h"
#include "platform/audio/audio_device.h"
#include "platform/registry.h"

namespace {

// Upper-case digits: a blank becomes %20, and byte 0xC3 becomes %C3.
constexpr char kHexDigits[] = "0123456789ABCDEF";

// The template's own blanks reach the server as %20: with login ann, the start reads
// "login=ann%20&%20user_id=".
constexpr std::string_view kAnnounceTemplate =
    "/courtwise/wait1.php?login=%s & user_id=%s &f_name=%s &l_name=%s";
constexpr std::string_view kListTemplate = "/courtwise/show1.php?login=%s";
constexpr std::string_view kChooseTemplate = "/courtwise/choose.php?login=%s&login2=%s";
constexpr std::string_view kRemoveTemplate = "/courtwise/rem.php?login=%s";
constexpr const char* kNewListWave = "level3/new_list.wav";
constexpr const char* kPlaceholderLogin = "0";

bool IsUnreserved(unsigned char c) {
  return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~';
}

// Removes the text up to the next `mark` and the mark itself, and returns the
// text; without a mark the text is all the rest.
std::string_view TakeUntil(std::string_view& text, char mark) {
  // With "ann|bob" the field is "ann" and "bob" remains; with "bob" alone, all of it is taken and
  // the text becomes empty.
  const size_t end = text.find(mark);
  const std::string_view field = text.substr(0, end);
  text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  return field;
}

// The text before the next `mark`, removed with the mark; empty and nothing
// removed when there is no mark.
std::string_view TakeBefore(std::string_view& text, char mark) {
  const size_t end = text.find(mark);
  // No mark leaves the text whole, so a record "ann" without carets yields an empty Login and
  // FirstName and puts "ann" into LastName.
  if (end == std::string_view::npos) return {};
  const std::string_view field = text.substr(0, end);
  text.remove_prefix(end + 1);
  return field;
}

void ClearListedNames(GameContext& ctx) {
  // All kPartnerListSize entries are cleared, so the positions after the new count, the way back
  // among them, hold an empty Login.
  for (PartnerEntry& entry : ctx.PartnerList) {
    entry.Login.clear();
    entry.FirstName.clear();
    entry.LastName.clear();
  }
}

}  // namespace

std::string PercentEncode(std::string_view value) {
  std::string encoded;
  encoded.reserve(value.size() * 3);
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsUnreserved(byte)) {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHexDigits[byte >> 4];
      encoded += kHexDigits[byte & 0x0f];
    }
  }
  return encoded;
}

std::string LobbyUrl(std::string_view server, std::string_view pathTemplate,
                     std::initializer_list<std::string_view> values) {
  std::string url(server);
  auto value = values.begin();
  for (size_t i = 0; i < pathTemplate.size(); ++i) {
    // A "%s" with no value left is copied as it stands, and values beyond the last "%s" are not
    // used. For example, server S, the list template and "a b" give S followed by
    // "/courtwise/show1.php?login=a%20b".
    if (pathTemplate.substr(i, 2) == "%s" && value != values.end()) {
      url += PercentEncode(*value++);
      ++i;
    } else if (pathTemplate[i] == ' ') {
      url += "%20";
    } else {
      url += pathTemplate[i];
    }
  }
  return url;
}

std::string_view TrimWhiteSpace(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

int ParsePartnerList(GameContext& ctx, std::string_view payload) {
  ClearListedNames(ctx);
  int count = 0;
  // At most 999 records are taken, so PartnerList[count] stays free for the way back. A trailing
  // bar adds no record because the loop stops on empty text; two bars in a row add one record with
  // empty fields.
  while (!payload.empty() && count < kMostListedPartners) {
    std::string_view record = TakeUntil(payload, '|');
    PartnerEntry& entry = ctx.PartnerList[size_t(count)];
    entry.Login = TakeBefore(record, '^');
    entry.FirstName = TakeBefore(record, '^');
    entry.LastName = record;
    ++count;
  }
  return count;
}

std::array<std::string, 4> SplitChooseAnswer(std::string_view payload) {
  std::array<std::string, 4> fields;
  for (std::string& field : fields) {
    if (payload.empty()) break;
    field = TakeUntil(payload, '|');
  }
  return fields;
}

namespace {

bool IsSuccess(std::string_view answer) {
  return !answer.empty() && answer.front() == '0';
}

std::string_view PayloadOf(std::string_view answer) {
  // The min keeps substr from throwing on a one-character answer: "0" gives an empty payload, and
  // "0|ann^Ann^Lee" gives "ann^Ann^Lee".
  return answer.substr(std::min<size_t>(2, answer.size()));
}

LobbyClip ClipOfFailure(WebAnswer::Kind kind) {
  switch (kind) {
    case WebAnswer::NoInternetHandle:
      return LobbyNoInternet;
    case WebAnswer::ReadFailed:
      return LobbyReadFailed;
    // Any other transport failure is reported as an address that did not open.
    default:
      return LobbyUrlNotOpened;
  }
}

// The player hears why, then the lobby is left.
bool LobbyFailure(GameContext& ctx, LobbyClip clip) {
  SoundPlayAndWait(ctx.LobbyClips[clip], 0, 0);
  LeaveLobby(ctx);
  return false;
}

// The answer of a request whose failures end the lobby visit: the payload
// of a "0" answer, or nothing after the failure reaction has run.
std::optional<std::string> LobbyRequest(GameContext& ctx, const std::string& url) {
  const WebAnswer answer = WebGet(ctx, url);
  if (answer.kind != WebAnswer::Ok) {
    LobbyFailure(ctx, ClipOfFailure(answer.kind));
    return std::nullopt;
  }
  if (!IsSuccess(answer.text)) {
    LobbyFailure(ctx, LobbyServerError);
    return std::nullopt;
  }
  return std::string(PayloadOf(answer.text));
}

void SayListGrew(GameContext& ctx) {
  platform::AudioDevice* audio = ctx.SoundDevice ? ctx.SoundDevice : platform::Registry().audio;
  // The second argument asks to wait, so the sound ends before the key help starts.
  if (audio) audio->PlayWaveFile(ctx.BasePath + kNewListWave, true);
}

}  // namespace

bool LobbyAnnounce(GameContext& ctx) {
  const std::string url = LobbyUrl(ctx.ServerAddress, kAnnounceTemplate,
                                   {TrimWhiteSpace(ctx.PlayerIdentifier), ctx.PlayerUserId,
                                    ctx.PlayerFirstName, ctx.PlayerLastName});
  if (!LobbyRequest(ctx, url)) return false;
  return LobbyFetchList(ctx);
}

bool LobbyFetchList(GameContext& ctx) {
  const WebAnswer answer =
      WebGet(ctx, LobbyUrl(ctx.ServerAddress, kListTemplate, {ctx.PlayerIdentifier}));
  if (answer.kind != WebAnswer::Ok) return LobbyFailure(ctx, ClipOfFailure(answer.kind));
  ParsePartnerList(ctx, {});  // the names go, whatever the answer says
  if (!IsSuccess(answer.text)) return LobbyFailure(ctx, LobbyServerError);
  int count = ParsePartnerList(ctx, PayloadOf(answer.text));
  // An empty list becomes the single placeholder entry "0", which puts the way back at position 1.
  if (count == 0) {
    ctx.PartnerList[0].Login = kPlaceholderLogin;
    count = 1;
  }
  ctx.PartnerCount = count;
  // -1 makes LobbyTick wait for the key help played below before it announces entry 0.
  ctx.PartnerCursor = -1;
  // No sound plays on the first fetch after LobbyEnter, where the previous count is -1; going from
  // 2 to 3 entries it plays, from 3 to 2 it does not.
  if (ctx.PreviousPartnerCount != -1 && ctx.PreviousPartnerCount < count) SayListGrew(ctx);
  ctx.PreviousPartnerCount = count;
  SoundPlay(ctx.LobbyClips[LobbyKeysHelp], 0, 0);
  return true;
}

void LobbyChoose(GameContext& ctx) {
  if (ctx.PartnerCursor < 0 || ctx.PartnerCursor >= int32_t(kPartnerListSize)) return;
  const std::string chosen(TrimWhiteSpace(ctx.PartnerList[size_t(ctx.PartnerCursor)].Login));
  if (chosen == kPlaceholderLogin) return;
  const std::optional<std::string> payload =
      LobbyRequest(ctx, LobbyUrl(ctx.ServerAddress, kChooseTemplate, {ctx.PlayerLogin, chosen}));
  if (!payload) return;
  const auto [ownLogin, secondValue, partnerLogin, partnerAddress] = SplitChooseAnswer(*payload);
  // Equal logins mean the player chose their own entry, so the list is fetched again.
  if (partnerLogin == ownLogin) {
    SoundPlayAndWait(ctx.LobbyClips[LobbyYourSelf], 0, 0);
    LobbyFetchList(ctx);
    return;
  }
  if (SendInvitation(ctx, partnerLogin, partnerAddress, ownLogin, secondValue)) {
    RecordInvitation(ctx, ownLogin, secondValue, partnerLogin, partnerAddress);
    return;
  }
  // When the invitation cannot be sent, the game channels are connected at once with the same
  // fields, and no answer from the partner is awaited.
  if (ConnectGameChannels(ctx, partnerLogin, partnerAddress, ownLogin, secondValue)) {
    if (!StartPartnerMatch(ctx)) LeaveLobby(ctx);
    return;
  }
  SoundPlayAndWait(ctx.LobbyClips[LobbyCantConnectToPartner], 0, 0);
  LeaveLobby(ctx);
}

bool LobbyRemove(GameContext& ctx) {
  // Only the transport result counts; the answer's first character is not checked.
  return WebGet(ctx, LobbyUrl(ctx.ServerAddress, kRemoveTemplate, {ctx.PlayerLogin})).kind ==
         WebAnswer::Ok;
}
