/*
 * Tests WebGet against a local fake HTTP server, through the curl-backed client installed in the
 * platform registry, checking which WebAnswer kind and text each server behaviour yields. Each
 * test queues a FakeReply, calls WebGet on a URL built from the server's base address, then checks
 * the answer and the requests the server recorded. The parameterized cases cover status codes,
 * bodies, pieces, time-outs and cut-short replies. The remaining tests cover URL schemes and
 * length, a missing client, the source address, proxy variables and the shape of the request.
 */
#include "game/partner/web_get.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "platform/web/curl_web_client.h"
#include "tests/support/fake_http_server.h"
#include "tests/support/sim_platform.h"

namespace {

using testing_support::Body;
using testing_support::FakeReply;

// Connect and total time-outs in milliseconds for the client; the late reply is held kTotalMs +
// 700 ms so it falls well past the total.
constexpr uint32_t kConnectMs = 300;
constexpr uint32_t kTotalMs = 800;

class WebGetTest : public testing_support::SimPlatformTest {
 protected:
  // Installs the fixture's own client so WebGet goes through it; one test clears it to nullptr
  // afterwards.
  WebGetTest() { platform::Registry().web = &client; }

  WebAnswer Get(const std::string& path = "/courtwise/show1.php?login=a") {
    return WebGet(*ctx, server.BaseAddress() + path);
  }

  platform::CurlWebClient client{kConnectMs, kTotalMs};
  testing_support::FakeHttpServer server;
};

struct AnswerCase {
  const char* name;
  FakeReply reply;
  WebAnswer::Kind kind;
  std::string text;
};

// Lets gtest print a failing parameter by its name rather than its raw bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) {
  *os << c.name;
}

FakeReply Status(int status, std::string body) {
  FakeReply reply = Body(std::move(body));
  reply.status = status;
  return reply;
}

// The body goes out in the given pieces with gapMs between them; with two pieces 150 ms apart the
// whole reply stays inside the 800 ms total.
FakeReply Pieces(std::vector<std::string> pieces, uint32_t gapMs) {
  FakeReply reply;
  reply.bodyPieces = std::move(pieces);
  reply.delayBetweenPiecesMs = gapMs;
  return reply;
}

// The headers declare 100 bytes but only the 7 bytes of "0|ann^A" follow, so the read ends short
// and must be ReadFailed.
FakeReply CutShort() {
  FakeReply reply = Body("0|ann^A");
  reply.contentLength = 100;
  return reply;
}

FakeReply Closed() {
  FakeReply reply;
  reply.closeWithoutAnswer = true;
  return reply;
}

FakeReply LateBy(uint32_t ms) {
  FakeReply reply = Body("0|");
  reply.delayBeforeMs = ms;
  return reply;
}

// The headers promise 10 bytes and then nothing arrives, so only the total time-out ends the read,
// as ReadFailed.
FakeReply Stalled() {
  FakeReply reply;
  reply.contentLength = 10;
  reply.stallAfterHeaders = true;
  return reply;
}

// The Location points at port 1 on loopback; the case expects Ok with the 302's own body "moved",
// so the redirect is not followed.
FakeReply Redirect() {
  FakeReply reply = Status(302, "moved");
  reply.extraHeaders = "Location: http://127.0.0.1:1/elsewhere\r\n";
  return reply;
}

class WebAnswerTest : public WebGetTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(WebAnswerTest, TellsTheKindAndKeepsTheText) {
  server.Queue(GetParam().reply);
  const WebAnswer answer = Get();
  EXPECT_EQ(answer.kind, GetParam().kind);
  EXPECT_EQ(answer.text, GetParam().text);
  // Exactly one request per case: no retry after a failure and no second request for a redirect.
  EXPECT_EQ(server.Requests().size(), 1u);
}

// Here "0|a\0b" gives "0|a" as the text stops at the NUL, a 25000-byte body is cut to
// kWebReadLimit, and 404 or 500 yields UrlNotOpened with empty text even when the body looks
// valid.
INSTANTIATE_TEST_SUITE_P(
    Replies, WebAnswerTest,
    ::testing::Values(
        AnswerCase{"plain", Body("0|ann^Ann^Lee"), WebAnswer::Ok, "0|ann^Ann^Lee"},
        AnswerCase{"empty_body", Body(""), WebAnswer::Ok, ""},
        AnswerCase{"text_ends_at_nul", Body(std::string("0|a\0b", 5)), WebAnswer::Ok, "0|a"},
        AnswerCase{"longer_body_cut_at_the_limit", Body(std::string(25'000, 'x')), WebAnswer::Ok,
                   std::string(platform::kWebReadLimit, 'x')},
        AnswerCase{"body_in_pieces_arrives_whole", Pieces({"0|ann^A", "nn^Lee"}, 150),
                   WebAnswer::Ok, "0|ann^Ann^Lee"},
        AnswerCase{"not_found", Status(404, "0|looks fine"), WebAnswer::UrlNotOpened, ""},
        AnswerCase{"server_error", Status(500, "0|"), WebAnswer::UrlNotOpened, ""},
        AnswerCase{"redirect_is_not_followed", Redirect(), WebAnswer::Ok, "moved"},
        AnswerCase{"closed_without_answer", Closed(), WebAnswer::UrlNotOpened, ""},
        AnswerCase{"no_answer_within_the_time_out", LateBy(kTotalMs + 700), WebAnswer::UrlNotOpened,
                   ""},
        AnswerCase{"body_cut_short", CutShort(), WebAnswer::ReadFailed, ""},
        AnswerCase{"body_never_comes", Stalled(), WebAnswer::ReadFailed, ""}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

// A server built and destroyed in the inner scope leaves an address where nothing listens.
TEST_F(WebGetTest, NoServerListeningIsUrlNotOpened) {
  std::string closed;
  {
    testing_support::FakeHttpServer gone;
    closed = gone.BaseAddress();
  }
  EXPECT_EQ(WebGet(*ctx, closed + "/courtwise/rem.php?login=a").kind, WebAnswer::UrlNotOpened);
}

// Other schemes, and a string with no scheme at all, are refused as UrlNotOpened.
TEST_F(WebGetTest, OnlyPlainWebAddressesAreOpened) {
  for (const char* url : {"ftp://127.0.0.1/x", "file:///etc/passwd", "gopher://127.0.0.1/", "x"})
    EXPECT_EQ(WebGet(*ctx, url).kind, WebAnswer::UrlNotOpened) << url;
}

// A URL exactly kLongestUrl long is sent; one character more is refused, not truncated, so the
// server records just one request whose target rebuilds the fitting URL.
TEST_F(WebGetTest, AUrlOverTheLimitIsRefusedNotCut) {
  const std::string head = server.BaseAddress() + "/courtwise/show1.php?login=";
  const std::string fits = head + std::string(kLongestUrl - head.size(), 'a');
  ASSERT_EQ(fits.size(), kLongestUrl);
  EXPECT_EQ(WebGet(*ctx, fits).kind, WebAnswer::Ok);
  EXPECT_EQ(WebGet(*ctx, fits + "a").kind, WebAnswer::UrlNotOpened);
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.BaseAddress() + server.Requests()[0].target, fits);
}

// With no client registered the answer is NoInternetHandle and no request reaches the server.
TEST_F(WebGetTest, WithoutAWebClientThereIsNoInternetHandle) {
  platform::Registry().web = nullptr;
  EXPECT_EQ(Get().kind, WebAnswer::NoInternetHandle);
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(WebGetTest, TheRequestLeavesFromTheLinkAddress) {
  // LinkAddress sets the address the request leaves from, which the server records as each
  // request's peer.
  ctx->LinkAddress = "127.0.0.1";
  ASSERT_EQ(Get().kind, WebAnswer::Ok);
  // Any address of 127/8 is this machine's: one unlikely to be in use.
  ctx->LinkAddress = "127.42." + std::to_string(::getpid() % 250 + 1) + ".9";
  ASSERT_EQ(Get().kind, WebAnswer::Ok);
  const auto requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].peer, "127.0.0.1");
  EXPECT_EQ(requests[1].peer, ctx->LinkAddress);
}

// A source address on no local interface cannot be bound, so the request fails before reaching the
// server.
TEST_F(WebGetTest, ALinkAddressThisMachineDoesNotHaveFailsTheRequest) {
  ctx->LinkAddress = "192.0.2.77";  // documentation range, never local
  EXPECT_EQ(Get().kind, WebAnswer::UrlNotOpened);
  EXPECT_TRUE(server.Requests().empty());
}

// Both proxy variables point at a second fake server, yet the request must go straight to `server`
// and the proxy must see nothing.
TEST_F(WebGetTest, ProxyVariablesOfTheEnvironmentAreNotFollowed) {
  testing_support::FakeHttpServer proxy;
  ::setenv("http_proxy", proxy.BaseAddress().c_str(), 1);
  ::setenv("ALL_PROXY", proxy.BaseAddress().c_str(), 1);
  // The variables are unset right after the call, before any expectation is checked.
  const WebAnswer answer = Get();
  ::unsetenv("http_proxy");
  ::unsetenv("ALL_PROXY");
  EXPECT_EQ(answer.kind, WebAnswer::Ok);
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_TRUE(proxy.Requests().empty());
}

// The percent escape in the path is sent unchanged on the request line, and no User-Agent header
// is added.
TEST_F(WebGetTest, TheRequestIsAPlainGetWithoutAUserAgent) {
  ASSERT_EQ(Get("/courtwise/show1.php?login=a%20b").kind, WebAnswer::Ok);
  const std::string head = server.Requests().at(0).head;
  EXPECT_TRUE(head.starts_with("GET /courtwise/show1.php?login=a%20b HTTP/1.1\r\n")) << head;
  EXPECT_EQ(head.find("User-Agent"), std::string::npos) << head;
}

}  // namespace
