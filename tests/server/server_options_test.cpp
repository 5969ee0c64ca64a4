/*
 * Tests the server's command-line parsing, the default database location, the choice of client
 * address when a proxy header arrives, and the per-address request limiter. Parse wraps
 * ParseServerOptions so each case can pass a plain list of arguments and, when it wants to, read
 * the error text. The limiter is driven with fixed time points instead of a running clock, so the
 * second boundaries are exact.
 */
#include "server/server_options.h"

#include <gtest/gtest.h>

#include "server/rate_limiter.h"

namespace courtwise_server {
namespace {

// Lets callers skip the error out-parameter: when error is null the message goes into a local
// string that is then dropped.
std::optional<ServerOptions> Parse(std::vector<std::string_view> args,
                                   std::string* error = nullptr) {
  std::string ignored;
  return ParseServerOptions(args, error ? *error : ignored);
}

// With no arguments each checked field takes its default; the database path is not checked here.
TEST(ServerOptions, DefaultsAreTheLocalServer) {
  const auto options = Parse({});
  ASSERT_TRUE(options);
  EXPECT_EQ(options->host, "127.0.0.1");
  EXPECT_EQ(options->port, 8750);
  EXPECT_EQ(options->lobbyTimeout, std::chrono::seconds(120));
  EXPECT_EQ(options->requestsPerSecond, 20u);
  EXPECT_TRUE(options->trustedProxy.empty());
}

TEST(ServerOptions, ValuesAreTaken) {
  // The bracketed IPv6 form is unwrapped to ::1, port 0 is accepted, and a rate limit of 0 is
  // taken as a value rather than refused.
  const auto options = Parse({"--listen", "[::1]:0", "--db", "/tmp/x.db", "--lobby-timeout", "3",
                              "--rate-limit", "0", "--trusted-proxy", "127.0.0.1"});
  ASSERT_TRUE(options);
  EXPECT_EQ(options->host, "::1");
  EXPECT_EQ(options->port, 0);
  EXPECT_EQ(options->databasePath, "/tmp/x.db");
  EXPECT_EQ(options->lobbyTimeout, std::chrono::seconds(3));
  EXPECT_EQ(options->requestsPerSecond, 0u);
  EXPECT_EQ(options->trustedProxy, "127.0.0.1");
}

TEST(ServerOptions, BadArgumentsAreRefusedWithAReason) {
  // Each case fails for its own reason: a missing value, a listen address with no port, a port out
  // of range, an empty host, an unbracketed IPv6 address, a zero time-out, a negative limit, a
  // proxy given as a name instead of an address, an unknown flag, and a number with trailing
  // characters.
  const std::vector<std::vector<std::string_view>> bad = {{"--listen"},
                                                          {"--listen", "8750"},
                                                          {"--listen", "host:65536"},
                                                          {"--listen", ":80"},
                                                          {"--listen", "::1:80"},
                                                          {"--lobby-timeout", "0"},
                                                          {"--rate-limit", "-1"},
                                                          {"--trusted-proxy", "proxy.example"},
                                                          {"--verbose"},
                                                          {"--lobby-timeout", "2x"}};
  for (const auto& args : bad) {
    std::string error;
    // args[0] is streamed into the failure message so a failing case can be told apart from the
    // others.
    EXPECT_FALSE(Parse(args, &error)) << args[0];
    EXPECT_FALSE(error.empty()) << args[0];
  }
}

TEST(ServerOptions, DefaultDatabaseFollowsXdg) {
  // A non-empty first argument is the data folder the program folder goes under; an empty or null
  // one falls back to .local/share under the home folder given second.
  EXPECT_EQ(DefaultDatabasePath("/x/data", "/home/u"), "/x/data/courtwise/courtwise-server.db");
  EXPECT_EQ(DefaultDatabasePath("", "/home/u"),
            "/home/u/.local/share/courtwise/courtwise-server.db");
  EXPECT_EQ(DefaultDatabasePath(nullptr, "/home/u"),
            "/home/u/.local/share/courtwise/courtwise-server.db");
}

TEST(ClientAddressTest, ProxyHeaderCountsOnlyFromTheTrustedProxy) {
  EXPECT_EQ(ClientAddress("10.0.0.5", "", ""), "10.0.0.5");
  // An IPv4-mapped IPv6 peer is reported in its plain IPv4 form.
  EXPECT_EQ(ClientAddress("::ffff:10.0.0.5", "", ""), "10.0.0.5");
  EXPECT_EQ(ClientAddress("10.0.0.5", "1.2.3.4", ""), "10.0.0.5");
  EXPECT_EQ(ClientAddress("10.0.0.5", "1.2.3.4", "127.0.0.1"), "10.0.0.5");
  // The header's address is used only when the peer itself is the trusted proxy.
  EXPECT_EQ(ClientAddress("127.0.0.1", "1.2.3.4", "127.0.0.1"), "1.2.3.4");
  // A header naming more than one address is not split apart; the peer address stands.
  EXPECT_EQ(ClientAddress("127.0.0.1", "1.2.3.4, 5.6.7.8", "127.0.0.1"), "127.0.0.1");
  EXPECT_EQ(ClientAddress("127.0.0.1", "", "127.0.0.1"), "127.0.0.1");
}

TEST(RateLimiterTest, CountsEachAddressPerSecond) {
  RateLimiter limiter(3);
  const auto second = Clock::time_point() + std::chrono::seconds(50);
  // The count is per address within one whole second: three calls at 50 s pass, a fourth 999 ms
  // later still falls in that second and is refused, another address has its own count, and the
  // next second starts again from zero.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(limiter.Allow("a", second));
  EXPECT_FALSE(limiter.Allow("a", second + std::chrono::milliseconds(999)));
  EXPECT_TRUE(limiter.Allow("b", second));
  EXPECT_TRUE(limiter.Allow("a", second + std::chrono::seconds(1)));

  // A limit of 0 means no limit at all.
  RateLimiter unlimited(0);
  for (int i = 0; i < 1000; ++i) ASSERT_TRUE(unlimited.Allow("a", second));
}

}  // namespace
}  // namespace courtwise_server
