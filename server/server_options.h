#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace courtwise_server {

struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8750;  // 0: a free port chosen by the system
  std::string databasePath;
  std::chrono::seconds lobbyTimeout{120};
  unsigned requestsPerSecond = 20;
  std::string trustedProxy;  // empty: the sender is always the TCP peer
  bool help = false;
};

constexpr const char* kUsage =
    "Usage: courtwise-server [options]\n"
    "  --listen HOST:PORT     address to listen on (default 127.0.0.1:8750;\n"
    "                         port 0 picks a free port and prints it)\n"
    "  --db PATH              score database (default\n"
    "                         $XDG_DATA_HOME/courtwise/courtwise-server.db)\n"
    "  --lobby-timeout SECS   how long a waiting player stays listed without\n"
    "                         announcing again (default 120)\n"
    "  --rate-limit N         requests per second from one address (default 20,\n"
    "                         0 = no limit)\n"
    "  --trusted-proxy ADDR   a reverse proxy on ADDR passes the player's address\n"
    "                         in the X-Real-IP header\n"
    "  --help                 show this text\n";

// nullopt with a message in `error` for an unknown option or a bad value.
std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string_view>& args,
                                                std::string& error);

// "HOST:PORT", with IPv6 hosts in brackets ("[::1]:8750").
bool SplitHostPort(std::string_view text, std::string& host, int& port);

// The database path used without --db, from XDG_DATA_HOME or HOME.
std::string DefaultDatabasePath(const char* xdgDataHome, const char* home);

// The address a request came from: the TCP peer (an IPv4 peer on an IPv6
// socket written as plain IPv4), or, when the peer is the trusted proxy, the
// address the proxy names if that is a valid IP address.
std::string ClientAddress(std::string_view peer, std::string_view proxyNamed,
                          std::string_view trustedProxy);

}  // namespace courtwise_server
