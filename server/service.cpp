/*
 * Turns one HTTP request into a Reply. Handle splits the target into path and query, maps the path
 * to an endpoint, refuses other methods and senders over their rate, then calls one handler. Lobby
 * handlers check their query, call the Lobby while holding lobbyMutex_, and answer in the game's
 * "0|" or "1" text; score handlers go to the ScoreStore, which does its own locking, and answer
 * with HTTP status codes and plain text. The limiter's mutex is released before any handler runs,
 * so no request holds two of these locks at once.
 */
#include "server/service.h"

#include <optional>

#include "server/request_rules.h"
#include "server/top_ten_page.h"

namespace courtwise_server {
namespace {

// The lobby requests answer "0" and a payload for success and "1" for
// anything refused; the game looks only at the first character.
constexpr const char* kLobbyRefused = "1";

// The place query's body is read as a place when it begins with a digit, so
// the score requests never answer a refusal with one.
Reply ScoreRefused(int status, std::string_view why) {
  return Reply{status, std::string(why) + "\n"};
}

// Lobby refusals keep status 200 too, so only the body's first character tells the outcome; a
// rate-limited lobby request is the one lobby answer with another status.
Reply LobbyOk(std::string payload) {
  return Reply{200, std::move(payload)};
}
Reply LobbyRefused() {
  return Reply{200, kLobbyRefused};
}

enum class Endpoint { Page, Wait, Show, Choose, Remove, Submit, Place, Unknown };

// Only exact paths match, so "/courtwise" without its trailing slash is Unknown.
Endpoint EndpointOf(std::string_view path) {
  if (path == "/" || path == "/courtwise/") return Endpoint::Page;
  if (path == "/courtwise/wait1.php") return Endpoint::Wait;
  if (path == "/courtwise/show1.php") return Endpoint::Show;
  if (path == "/courtwise/choose.php") return Endpoint::Choose;
  if (path == "/courtwise/rem.php") return Endpoint::Remove;
  if (path == "/courtwise/top1.php") return Endpoint::Submit;
  if (path == "/courtwise/top2.php") return Endpoint::Place;
  return Endpoint::Unknown;
}

bool IsScoreEndpoint(Endpoint endpoint) {
  return endpoint == Endpoint::Submit || endpoint == Endpoint::Place;
}

// The eight values of a score request, all checked.
std::optional<ScoreSubmission> ParseSubmission(std::string_view query) {
  // Unlike the lobby's wait request, no blanks are trimmed here. "id" and "country" must pass
  // IsLogin, "addr" and both names IsName, and both levels must be 0 to 99.
  const auto values = ParseQuery(query, false);
  if (!values || !HasExactlyKeys(*values, {"id", "first_name", "last_name", "addr", "country",
                                           "level", "d_level", "score"})) {
    return std::nullopt;
  }
  const auto& v = *values;
  const auto level = ParseLevel(v.at("level"));
  const auto difficulty = ParseLevel(v.at("d_level"));
  const auto score = ParseScore(v.at("score"));
  if (!IsLogin(v.at("id")) || !IsName(v.at("first_name")) || !IsName(v.at("last_name")) ||
      !IsName(v.at("addr")) || !IsLogin(v.at("country")) || !level || !difficulty || !score) {
    return std::nullopt;
  }
  ScoreSubmission submission;
  submission.identifier = v.at("id");
  submission.firstName = v.at("first_name");
  submission.lastName = v.at("last_name");
  // The fields are stored under other names: "addr" as the e-mail and "country" as the login.
  submission.email = v.at("addr");
  submission.login = v.at("country");
  submission.level = *level;
  submission.difficulty = *difficulty;
  submission.score = *score;
  return submission;
}

// The one login of show1.php and rem.php.
std::optional<std::string> SingleLogin(std::string_view query, bool trimBlanks) {
  const auto values = ParseQuery(query, trimBlanks);
  if (!values || !HasExactlyKeys(*values, {"login"}) || !IsLogin(values->at("login"))) {
    return std::nullopt;
  }
  return values->at("login");
}

}  // namespace

Reply Service::Handle(std::string_view method, std::string_view target, const std::string& peer,
                      RequestTime time) {
  // Without a '?', substr with npos keeps the whole target as the path and the query stays empty.
  const size_t question = target.find('?');
  const std::string_view path = target.substr(0, question);
  const std::string_view query =
      question == std::string_view::npos ? std::string_view() : target.substr(question + 1);
  const Endpoint endpoint = EndpointOf(path);
  // Unknown paths and other methods are answered before the limiter is asked, so they use up none
  // of a sender's allowance.
  if (endpoint == Endpoint::Unknown) return Reply{404, "not found\n"};
  if (method != "GET") return Reply{405, "method not allowed\n"};
  // The HTML page counts against the same allowance as the game's requests.
  if (!AllowedNow(peer, time)) {
    return IsScoreEndpoint(endpoint) ? ScoreRefused(429, "too many requests")
                                     : Reply{429, kLobbyRefused};
  }
  switch (endpoint) {
    case Endpoint::Page:
      return TopTenPage();
    case Endpoint::Wait:
      return Wait(query, peer, time);
    case Endpoint::Show:
      return Show(query, time);
    case Endpoint::Choose:
      return Choose(query, time);
    case Endpoint::Remove:
      return Remove(query, peer, time);
    case Endpoint::Submit:
      return SubmitScore(query, time);
    case Endpoint::Place:
      return PlaceOfScore(query);
    case Endpoint::Unknown:
      break;
  }
  return Reply{404, "not found\n"};
}

bool Service::AllowedNow(const std::string& peer, RequestTime time) {
  // Allow changes the limiter's table of windows, so every request thread goes through this lock.
  std::lock_guard lock(limiterMutex_);
  return limiter_.Allow(peer, time.steady);
}

Reply Service::Wait(std::string_view query, const std::string& peer, RequestTime time) {
  // The game's request has blanks around its keys and values.
  const auto values = ParseQuery(query, true);
  if (!values || !HasExactlyKeys(*values, {"login", "user_id", "f_name", "l_name"})) {
    return LobbyRefused();
  }
  const auto& v = *values;
  if (!IsLogin(v.at("login")) || !IsName(v.at("user_id")) || !IsName(v.at("f_name")) ||
      !IsName(v.at("l_name"))) {
    return LobbyRefused();
  }
  WaitingPlayer player;
  player.login = v.at("login");
  player.userId = v.at("user_id");
  player.firstName = v.at("f_name");
  player.lastName = v.at("l_name");
  // The sender's address is kept, so only that address can refresh or remove the login, and Choose
  // hands it to the partner.
  player.address = peer;
  std::lock_guard lock(lobbyMutex_);
  // OtherAddress and LobbyFull both answer "1".
  if (lobby_.Announce(std::move(player), time.steady) != AnnounceResult::Announced) {
    return LobbyRefused();
  }
  return LobbyOk("0|");
}

Reply Service::Show(std::string_view query, RequestTime time) {
  // The login only has to be valid; every caller gets the same list.
  if (!SingleLogin(query, true)) return LobbyRefused();
  std::lock_guard lock(lobbyMutex_);
  return LobbyOk(lobby_.ListAnswer(time.steady));
}

Reply Service::Choose(std::string_view query, RequestTime time) {
  const auto values = ParseQuery(query, false);
  if (!values || !HasExactlyKeys(*values, {"login", "login2"}) || !IsLogin(values->at("login")) ||
      !IsLogin(values->at("login2"))) {
    return LobbyRefused();
  }
  std::optional<Pairing> pairing;
  {
    std::lock_guard lock(lobbyMutex_);
    pairing = lobby_.Choose(values->at("login2"), time.steady);
  }
  if (!pairing) return LobbyRefused();
  // Example: "login=ab&login2=cd" answers "0|ab|", the token, "|cd|" and the address cd announced
  // from.
  return LobbyOk("0|" + values->at("login") + "|" + pairing->token + "|" + pairing->partnerLogin +
                 "|" + pairing->partnerAddress);
}

Reply Service::Remove(std::string_view query, const std::string& peer, RequestTime time) {
  const auto login = SingleLogin(query, false);
  if (!login) return LobbyRefused();
  std::lock_guard lock(lobbyMutex_);
  // Remove refuses only a login waiting from another address; a login that is not waiting still
  // answers "0|".
  if (!lobby_.Remove(*login, peer, time.steady)) return LobbyRefused();
  return LobbyOk("0|");
}

Reply Service::SubmitScore(std::string_view query, RequestTime time) {
  auto submission = ParseSubmission(query);
  if (!submission) return ScoreRefused(400, "bad request");
  // The time comes from the server's clock, never from the query.
  submission->receivedAt = time.secondsSince1970;
  // "0" is sent only after the insert has finished.
  if (!store_.Add(*submission)) return ScoreRefused(503, "score not stored");
  return Reply{200, "0"};
}

Reply Service::PlaceOfScore(std::string_view query) {
  // All eight fields are checked, although only the identifier and the score are used.
  const auto submission = ParseSubmission(query);
  if (!submission) return ScoreRefused(400, "bad request");
  const auto place = store_.PlaceOf(submission->identifier, submission->score);
  // An empty body when no such score is stored or it is not among the ten best.
  return Reply{200, place ? std::to_string(*place) : std::string()};
}

Reply Service::TopTenPage() {
  // The one reply here that names an HTML content type.
  return Reply{200, RenderTopTenPage(store_.TopTen()), "text/html; charset=utf-8"};
}

}  // namespace courtwise_server
