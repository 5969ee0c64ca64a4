// The real program over real HTTP on loopback: each test starts its own
// server on a free port with a scratch database.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/server/scratch_folder.h"
#include "tests/server/server_process.h"

namespace {

// Percent-encodes every byte except ASCII letters, digits and "-._~", in uppercase hex: a blank
// becomes %20 and ü becomes %C3%BC. The cast to unsigned char keeps std::isalnum defined for bytes
// above 127.
std::string Encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

// The announcement as the game sends it: blanks around "&" travel as %20.
std::string WaitTarget(std::string_view login, std::string_view first, std::string_view last,
                       std::string_view userId = "") {
  // WaitTarget("ann", "Ann", "Lee") gives
  // /courtwise/wait1.php?login=ann%20&%20user_id=%20&f_name=Ann%20&l_name=Lee, which the server
  // accepts only after trimming the blanks.
  return "/courtwise/wait1.php?login=" + Encode(login) + "%20&%20user_id=" + Encode(userId) +
         "%20&f_name=" + Encode(first) + "%20&l_name=" + Encode(last);
}

// The defaults form one valid submission. Tests change single fields with designated initialisers,
// which must follow this declaration order.
struct ScoreFields {
  std::string id = "ann";
  std::string first = "Ann";
  std::string last = "Lee";
  std::string email = "ann.secret@example.org";
  std::string login = "ann";
  std::string level = "3";
  std::string difficulty = "2";
  std::string score = "100";
};

// The login travels under the key "country" and the email under "addr". Level, difficulty and
// score are appended without Encode, so tests can send them exactly as written.
std::string ScoreTarget(std::string_view script, const ScoreFields& f) {
  return "/courtwise/" + std::string(script) + "?id=" + Encode(f.id) +
         "&first_name=" + Encode(f.first) + "&last_name=" + Encode(f.last) +
         "&addr=" + Encode(f.email) + "&country=" + Encode(f.login) + "&level=" + f.level +
         "&d_level=" + f.difficulty + "&score=" + f.score;
}

// n separators give n+1 parts, and a trailing separator gives an empty last part: "0|" splits into
// "0" and "".
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1) {
    parts.push_back(text.substr(start, end - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

class ServerHttpTest : public testing::Test {
 protected:
  // The fixture's tests send many requests from one address and expect status 200 each time, so
  // every fixture server is started with --rate-limit 0.
  void SetUp() override { ASSERT_TRUE(server_.Start(database_, {"--rate-limit", "0"})); }

  // The body of a GET that must be answered with status 200.
  std::string Body(std::string_view target, const char* from = "127.0.0.1") {
    const auto answer = HttpGet(server_.port(), target, from);
    EXPECT_TRUE(answer) << target;
    // A failed request returns a placeholder, so the caller's comparison fails instead of reading
    // an empty optional.
    if (!answer) return "<no answer>";
    EXPECT_EQ(answer->status, 200) << target;
    return answer->body;
  }

  // show1 needs a valid login, as the show_no_login case below confirms.
  std::string List() { return Body("/courtwise/show1.php?login=ann"); }

  // Declaration order creates the folder before the database path and the server. server_ is
  // destroyed first, before the folder is removed.
  ScratchFolder folder_;
  std::string database_ = folder_.File("scores.db");
  ServerProcess server_;
};

TEST_F(ServerHttpTest, LobbyAnnounceListChooseRemove) {
  EXPECT_EQ(Body(WaitTarget("ann", "Ann", "Lee", "u1"), "127.0.0.2"), "0|");
  EXPECT_EQ(Body(WaitTarget("bob", "Bob", "Kay"), "127.0.0.3"), "0|");
  EXPECT_EQ(List(), "0|ann^Ann^Lee|bob^Bob^Kay");

  // A choose answer has five parts: the status, the chooser's login, a 16-character token, the
  // partner's login and the address the partner announced from.
  const auto first = Split(Body("/courtwise/choose.php?login=ann&login2=bob"), '|');
  ASSERT_EQ(first.size(), 5u);
  EXPECT_EQ(first[0], "0");
  EXPECT_EQ(first[1], "ann");
  EXPECT_EQ(first[2].size(), 16u);
  EXPECT_EQ(first[3], "bob");
  EXPECT_EQ(first[4], "127.0.0.3");
  const auto second = Split(Body("/courtwise/choose.php?login=ann&login2=bob"), '|');
  ASSERT_EQ(second.size(), 5u);
  // Every choose gives a new token, even for the same pair.
  EXPECT_NE(second[2], first[2]);

  // Choosing oneself names the same login twice, which the game recognises.
  const auto self = Split(Body("/courtwise/choose.php?login=ann&login2=ann"), '|');
  ASSERT_EQ(self.size(), 5u);
  EXPECT_EQ(self[1], self[3]);

  EXPECT_EQ(Body("/courtwise/rem.php?login=bob", "127.0.0.3"), "0|");
  EXPECT_EQ(List(), "0|ann^Ann^Lee");
  // Once Bob is removed, choosing him fails with the bare failure mark "1".
  EXPECT_EQ(Body("/courtwise/choose.php?login=ann&login2=bob"), "1");
  // Removing a login that is no longer waiting still answers success.
  EXPECT_EQ(Body("/courtwise/rem.php?login=bob", "127.0.0.3"), "0|");
}

TEST_F(ServerHttpTest, OnlyTheAnnouncingAddressMayRefreshOrRemove) {
  ASSERT_EQ(Body(WaitTarget("ann", "Ann", "Lee"), "127.0.0.2"), "0|");
  // A refresh from another address is refused with "1", as is a removal from it, and Ann's list
  // entry keeps her own names.
  EXPECT_EQ(Body(WaitTarget("ann", "Eve", "Evil"), "127.0.0.3"), "1");
  EXPECT_EQ(Body("/courtwise/rem.php?login=ann", "127.0.0.3"), "1");
  EXPECT_EQ(List(), "0|ann^Ann^Lee");
  // A chooser at any address receives the address that Ann announced from.
  EXPECT_EQ(Split(Body("/courtwise/choose.php?login=bob&login2=ann", "127.0.0.3"), '|').back(),
            "127.0.0.2");

  EXPECT_EQ(Body(WaitTarget("ann", "Anne", "Lee"), "127.0.0.2"), "0|");
  EXPECT_EQ(List(), "0|ann^Anne^Lee");
  EXPECT_EQ(Body("/courtwise/rem.php?login=ann", "127.0.0.2"), "0|");
  EXPECT_EQ(List(), "0|");
  // After Ann removes herself, another address may take the login.
  EXPECT_EQ(Body(WaitTarget("ann", "Eve", "Evil"), "127.0.0.3"), "0|");
}

TEST_F(ServerHttpTest, ScoresArePlacedAndListed) {
  ScoreFields ann;
  // Fields not named keep their defaults, so Bob keeps the last name Lee and the default email.
  ScoreFields bob{.id = "bob", .first = "Bob", .login = "bob", .score = "250"};
  ScoreFields low{.id = "low", .login = "low", .score = "5"};
  // top1 stores a score and answers "0"; top2 answers the place, or an empty body when the score
  // is not in the ten.
  EXPECT_EQ(Body(ScoreTarget("top2.php", ann)), "");  // nothing stored yet
  EXPECT_EQ(Body(ScoreTarget("top1.php", ann)), "0");
  EXPECT_EQ(Body(ScoreTarget("top2.php", ann)), "1");
  EXPECT_EQ(Body(ScoreTarget("top1.php", bob)), "0");
  EXPECT_EQ(Body(ScoreTarget("top2.php", bob)), "1");
  // Bob's 250 pushes Ann's 100 down to place 2.
  EXPECT_EQ(Body(ScoreTarget("top2.php", ann)), "2");
  for (int i = 0; i < 9; ++i) {
    ScoreFields filler{.id = "f" + std::to_string(i), .login = "f", .score = "50"};
    ASSERT_EQ(Body(ScoreTarget("top1.php", filler)), "0");
  }
  // Eleven scores are now stored: 250, 100 and nine 50s. A 5 is stored but comes twelfth, so it
  // has no place.
  EXPECT_EQ(Body(ScoreTarget("top1.php", low)), "0");
  EXPECT_EQ(Body(ScoreTarget("top2.php", low)), "");
  ScoreFields lastFiller{.id = "f7", .login = "f", .score = "50"};
  // The fillers f0 to f8 hold places 3 to 11 in arrival order, so f7, the eighth filler, is at
  // place 10.
  EXPECT_EQ(Body(ScoreTarget("top2.php", lastFiller)), "10");

  const std::string page = Body("/");
  EXPECT_EQ(page, Body("/courtwise/"));
  // The page lists the 250 row before the 100 row.
  EXPECT_LT(page.find("<td>250</td>"), page.find("<td>100</td>"));
}

TEST_F(ServerHttpTest, EmailIsNeverShown) {
  const std::string email = "ann.secret@example.org";
  ASSERT_EQ(Body(ScoreTarget("top1.php", ScoreFields{})), "0");
  // The default address is used here, so this announcement does not conflict with the score above.
  ASSERT_EQ(Body(WaitTarget("ann", "Ann", "Lee", "u1")), "0|");
  // The targets include error paths and an incomplete top1 request, so even refusal bodies must
  // not echo the stored email.
  for (const char* target :
       {"/", "/courtwise/", "/courtwise/show1.php?login=ann",
        "/courtwise/choose.php?login=ann&login2=ann", "/courtwise/rem.php?login=ann",
        "/courtwise/nothing", "/courtwise/top1.php?id=ann"}) {
    const auto answer = HttpGet(server_.port(), target);
    ASSERT_TRUE(answer) << target;
    EXPECT_EQ(answer->body.find("secret"), std::string::npos) << target;
  }
  EXPECT_EQ(Body(ScoreTarget("top2.php", ScoreFields{})).find("secret"), std::string::npos);
}

struct BadRequest {
  const char* name;
  std::string target;
};

// Every one of these is refused and stores nothing: afterwards the lobby is
// empty and the top-ten list has no row.
TEST_F(ServerHttpTest, BadInputIsRefusedAndChangesNothing) {
  // Encoded once so it can be placed into raw targets as a single query value.
  const std::string sqlLike = Encode("a'); DROP TABLE scores;--");
  const std::string tooLong(100, 'x');
  ScoreFields valid;
  // Each score case differs from the valid submission in exactly one field, so each refusal is
  // caused by that field alone.
  auto score = [&](auto change) {
    ScoreFields f = valid;
    change(f);
    return f;
  };
  const std::vector<BadRequest> lobby = {
      {"wait_missing_key", "/courtwise/wait1.php?login=ann&f_name=A&l_name=B"},
      {"wait_extra_key", WaitTarget("ann", "A", "B") + "&x=1"},
      {"wait_misspelt_key", "/courtwise/wait1.php?login=ann&userid=&f_name=A&l_name=B"},
      {"wait_duplicate_key", WaitTarget("ann", "A", "B") + "&login=bob"},
      {"wait_login_too_long", WaitTarget("abcdefg", "A", "B")},
      {"wait_login_upper", WaitTarget("Ann", "A", "B")},
      {"wait_login_sql", WaitTarget(sqlLike, "A", "B")},
      {"wait_name_too_long", WaitTarget("ann", tooLong, "B")},
      {"wait_name_not_utf8", "/courtwise/wait1.php?login=ann&user_id=&f_name=%FF&l_name=B"},
      {"wait_name_nul", "/courtwise/wait1.php?login=ann&user_id=&f_name=A%00B&l_name=B"},
      {"wait_name_separator", WaitTarget("ann", "A|b^c", "B")},
      {"wait_percent_garbage", "/courtwise/wait1.php?login=ann&user_id=%G&f_name=A&l_name=B"},
      {"wait_percent_cut", "/courtwise/wait1.php?login=ann&user_id=&f_name=A&l_name=B%2"},
      {"wait_huge_query", WaitTarget("ann", "A", "B") + "&pad=" + std::string(3000, 'x')},
      {"wait_no_query", "/courtwise/wait1.php"},
      {"show_no_login", "/courtwise/show1.php"},
      {"show_bad_login", "/courtwise/show1.php?login=" + sqlLike},
      {"choose_missing_key", "/courtwise/choose.php?login=ann"},
      {"choose_bad_login2", "/courtwise/choose.php?login=ann&login2=" + sqlLike},
      {"rem_bad_login", "/courtwise/rem.php?login=%00"},
  };
  // Lobby refusals are checked only by their body, the failure mark "1".
  for (const auto& bad : lobby) {
    const auto answer = HttpGet(server_.port(), bad.target);
    ASSERT_TRUE(answer) << bad.name;
    EXPECT_EQ(answer->body, "1") << bad.name;
  }

  // percent_garbage turns the score into "100%". duplicate_score sends score twice.
  // place_bad_score sends a bad value to the place query.
  const std::vector<BadRequest> scores = {
      {"score_too_big", ScoreTarget("top1.php", score([](auto& f) { f.score = "4294967296"; }))},
      {"score_negative", ScoreTarget("top1.php", score([](auto& f) { f.score = "-1"; }))},
      {"score_empty", ScoreTarget("top1.php", score([](auto& f) { f.score = ""; }))},
      {"level_too_big", ScoreTarget("top1.php", score([](auto& f) { f.level = "100"; }))},
      {"difficulty_word", ScoreTarget("top1.php", score([](auto& f) { f.difficulty = "two"; }))},
      {"id_sql", ScoreTarget("top1.php", score([&](auto& f) { f.id = "x' OR 1=1--"; }))},
      {"login_too_long", ScoreTarget("top1.php", score([](auto& f) { f.login = "abcdefg"; }))},
      {"name_too_long", ScoreTarget("top1.php", score([&](auto& f) { f.first = tooLong; }))},
      {"email_nul",
       ScoreTarget("top1.php", score([](auto& f) { f.email = std::string("a\0b", 3); }))},
      {"name_not_utf8", ScoreTarget("top1.php", score([](auto& f) { f.last = "\xC0\xAF"; }))},
      {"missing_key", "/courtwise/top1.php?id=ann&first_name=A&score=5"},
      {"extra_key", ScoreTarget("top1.php", valid) + "&admin=1"},
      {"percent_garbage", ScoreTarget("top1.php", valid) + "%"},
      {"duplicate_score", ScoreTarget("top1.php", valid) + "&score=9"},
      {"place_bad_score", ScoreTarget("top2.php", score([](auto& f) { f.score = "1x"; }))},
  };
  for (const auto& bad : scores) {
    const auto answer = HttpGet(server_.port(), bad.target);
    ASSERT_TRUE(answer) << bad.name;
    // Score refusals answer status 400.
    EXPECT_EQ(answer->status, 400) << bad.name;
    // The game would take a leading digit for a place.
    ASSERT_FALSE(answer->body.empty()) << bad.name;
    EXPECT_FALSE(std::isdigit(static_cast<unsigned char>(answer->body[0]))) << bad.name;
  }

  // Nothing from either table reached storage: the lobby is empty and the page still shows its
  // no-scores text.
  EXPECT_EQ(List(), "0|");
  EXPECT_NE(Body("/").find("No scores yet."), std::string::npos);
}

TEST_F(ServerHttpTest, SqlLikeNamesAreStoredAsPlainText) {
  ScoreFields f{.first = "Robert'); DROP TABLE scores;--", .last = "1=1"};
  // Bob's score of 1 is added so that Ann's entry has to be ranked against another row before her
  // place is read.
  ASSERT_EQ(Body(ScoreTarget("top1.php", f)), "0");
  ASSERT_EQ(Body(ScoreTarget("top1.php", ScoreFields{.id = "bob", .score = "1"})), "0");
  EXPECT_EQ(Body(ScoreTarget("top2.php", f)), "1");
  // The page shows first and last name joined by a blank, with the apostrophe escaped as &#39;.
  EXPECT_NE(Body("/").find("Robert&#39;); DROP TABLE scores;-- 1=1"), std::string::npos);
}

TEST_F(ServerHttpTest, UnknownPathsAndOtherMethods) {
  // All answer 404. Paths are matched exactly: different case, no trailing slash, an extra
  // segment, a dot-dot segment and a percent-escaped letter all fail to match.
  for (const char* target : {"/courtwise/wait2.php", "/courtwise/WAIT1.php", "/courtwise",
                             "/courtwise/wait1.php/x?login=ann", "/courtwise/../etc/passwd",
                             "/index.html", "/courtwise/%77ait1.php"}) {
    const auto answer = HttpGet(server_.port(), target);
    ASSERT_TRUE(answer) << target;
    EXPECT_EQ(answer->status, 404) << target;
  }
  const auto post = HttpRequest(server_.port(), "POST", ScoreTarget("top1.php", ScoreFields{}));
  ASSERT_TRUE(post);
  // A POST is refused with 405, and the empty place answer below shows that nothing was stored.
  EXPECT_EQ(post->status, 405);
  EXPECT_EQ(Body(ScoreTarget("top2.php", ScoreFields{})), "");
}

TEST_F(ServerHttpTest, RawNulByteInTheRequestLineIsRefused) {
  // The explicit length of 31 keeps the NUL between "an" and "n" inside the string.
  const std::string target = std::string("/courtwise/show1.php?login=an\0n", 31);
  const auto answer = HttpGet(server_.port(), target);
  ASSERT_TRUE(answer);
  // The NUL is refused with 400, and the list shows no login was taken from it.
  EXPECT_EQ(answer->status, 400);
  EXPECT_EQ(List(), "0|");
}

TEST_F(ServerHttpTest, RestartKeepsTheTopTen) {
  ASSERT_EQ(Body(ScoreTarget("top1.php", ScoreFields{.score = "40"})), "0");
  ASSERT_EQ(Body(ScoreTarget("top1.php", ScoreFields{.id = "bob", .score = "90"})), "0");
  const int status = server_.Stop(SIGTERM);
  // SIGTERM ends the server with exit status 0.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
  // Restarting on the same file gives the places computed from the stored rows: Bob's 90 first,
  // Ann's 40 second.
  ASSERT_TRUE(server_.Start(database_, {"--rate-limit", "0"}));
  EXPECT_EQ(Body(ScoreTarget("top2.php", ScoreFields{.id = "bob", .score = "90"})), "1");
  EXPECT_EQ(Body(ScoreTarget("top2.php", ScoreFields{.score = "40"})), "2");
}

TEST_F(ServerHttpTest, KillRightAfterAnsweredScoreLosesNothing) {
  for (int round = 0; round < 3; ++round) {
    const ScoreFields f{.id = "k" + std::to_string(round), .score = std::to_string(1000 + round)};
    ASSERT_EQ(Body(ScoreTarget("top1.php", f)), "0");
    // The server is killed without warning right after answering. The place found after restart
    // shows the score was already written to the file when the answer was sent.
    server_.Stop(SIGKILL);
    ASSERT_TRUE(server_.Start(database_, {"--rate-limit", "0"}));
    // Each round's score (1000 plus the round) is higher than the last, so place 1 is expected
    // every time.
    EXPECT_EQ(Body(ScoreTarget("top2.php", f)), "1") << round;
  }
}

// Lobby and scores used from several connections at once: nothing is lost
// or mixed up.
TEST_F(ServerHttpTest, ConcurrentPlayersAreAllKept) {
  constexpr int kThreads = 4;
  constexpr int kEach = 25;
  std::vector<std::thread> threads;
  // Atomic because all threads update the same counter.
  std::atomic<int> failures{0};
  for (int t = 0; t < kThreads; ++t) {
    // Capturing t by value gives each thread its own number; everything else is shared by
    // reference and outlives the threads because they are joined below.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        const std::string login = "t" + std::to_string(t) + "n" + std::to_string(i);
        const auto wait = HttpGet(server_.port(), WaitTarget(login, "F", "L"));
        const ScoreFields f{.id = login, .score = std::to_string(t * kEach + i)};
        const auto submit = HttpGet(server_.port(), ScoreTarget("top1.php", f));
        if (!wait || wait->body != "0|" || !submit || submit->body != "0") ++failures;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  const std::string list = List();
  // Each listed record holds two carets, so 4 × 25 = 100 players give 200.
  EXPECT_EQ(std::count(list.begin(), list.end(), '^'), 2 * kThreads * kEach);
  // Thread t's i-th player scores t × 25 + i, so t3n24 holds the best score, 99.
  const int best = kThreads * kEach - 1;
  EXPECT_EQ(
      Body(ScoreTarget("top2.php", ScoreFields{.id = "t3n24", .score = std::to_string(best)})),
      "1");
  // t3n15 scored 3 × 25 + 15 = 90. The ten best are 99 down to 90, so 90 is tenth.
  EXPECT_EQ(Body(ScoreTarget("top2.php", ScoreFields{.id = "t3n15", .score = "90"})), "10");
}

TEST(ServerHttpExpiry, PlayerWhoStopsAnnouncingDropsOff) {
  ScratchFolder folder;
  ServerProcess server;
  // A one-second lobby timeout lets expiry be seen in real time.
  ASSERT_TRUE(server.Start(folder.File("scores.db"), {"--lobby-timeout", "1"}));
  ASSERT_EQ(HttpGet(server.port(), WaitTarget("ann", "Ann", "Lee"))->body, "0|");
  EXPECT_EQ(HttpGet(server.port(), "/courtwise/show1.php?login=ann")->body, "0|ann^Ann^Lee");
  // The sleep passes the timeout with some margin. Afterwards the list is empty and Ann cannot be
  // chosen.
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));
  EXPECT_EQ(HttpGet(server.port(), "/courtwise/show1.php?login=ann")->body, "0|");
  EXPECT_EQ(HttpGet(server.port(), "/courtwise/choose.php?login=bob&login2=ann")->body, "1");
}

TEST(ServerHttpRateLimit, OneAddressIsHeldBackOthersAreNot) {
  ScratchFolder folder;
  ServerProcess server;
  // Twenty quick requests from one address with --rate-limit 5 must include at least five
  // refusals.
  ASSERT_TRUE(server.Start(folder.File("scores.db"), {"--rate-limit", "5"}));
  int refused = 0;
  for (int i = 0; i < 20; ++i) {
    const auto answer = HttpGet(server.port(), "/courtwise/show1.php?login=ann", "127.0.0.2");
    ASSERT_TRUE(answer);
    if (answer->status == 429) {
      // A rate-limited answer is status 429 with the failure mark as its body.
      EXPECT_EQ(answer->body, "1");
      ++refused;
    }
  }
  EXPECT_GE(refused, 5);
  // Another address is still answered normally, so the limit applies per address.
  const auto other = HttpGet(server.port(), "/courtwise/show1.php?login=ann", "127.0.0.3");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 200);
}

TEST(ServerHttpProxy, TrustedProxyNamesThePlayersAddress) {
  ScratchFolder folder;
  ServerProcess server;
  ASSERT_TRUE(server.Start(folder.File("scores.db"), {"--trusted-proxy", "127.0.0.1"}));
  const std::string wait = WaitTarget("ann", "Ann", "Lee");
  // Sent from the trusted proxy's own address, the X-Real-IP header becomes Ann's recorded
  // address.
  ASSERT_EQ(
      HttpRequest(server.port(), "GET", wait, "127.0.0.1", "X-Real-IP: 203.0.113.7\r\n")->body,
      "0|");
  // Only the proxy may name an address; anyone else is taken at its own.
  ASSERT_EQ(HttpRequest(server.port(), "GET", WaitTarget("bob", "B", "K"), "127.0.0.2",
                        "X-Real-IP: 203.0.113.8\r\n")
                ->body,
            "0|");
  // Ann's recorded address is the one the proxy named. Bob's is his own connection address,
  // because his header came from an address that is not trusted.
  EXPECT_EQ(
      Split(HttpGet(server.port(), "/courtwise/choose.php?login=x&login2=ann")->body, '|').back(),
      "203.0.113.7");
  EXPECT_EQ(
      Split(HttpGet(server.port(), "/courtwise/choose.php?login=x&login2=bob")->body, '|').back(),
      "127.0.0.2");
}

TEST(ServerProgramTest, HelpAndBadArguments) {
  const std::string program = ServerProgram();
  // std::system returns the shell's status. --help succeeds, while a bad listen address and a
  // database under /dev/null each make the program fail.
  EXPECT_EQ(std::system((program + " --help >/dev/null").c_str()), 0);
  EXPECT_NE(std::system((program + " --listen nowhere 2>/dev/null").c_str()), 0);
  EXPECT_NE(std::system((program + " --db /dev/null/sub/y.db --listen 127.0.0.1:0 "
                                   ">/dev/null 2>&1")
                            .c_str()),
            0);
}

}  // namespace
