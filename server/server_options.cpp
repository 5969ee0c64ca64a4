/*
 * Parses the command line into ServerOptions and works out which address a request came from.
 * ParseServerOptions walks the arguments once; it hands --listen to SplitHostPort, numbers to
 * ParseNumber and --trusted-proxy to IsIpAddress. WithoutMappedPrefix normalizes the proxy address
 * once at parse time and the peer on each request, so the two compare equal whether the socket
 * reports an IPv4 peer plainly or as an IPv4-mapped IPv6 address.
 */
#include "server/server_options.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <utility>

namespace courtwise_server {
namespace {

template <typename Number>
bool ParseNumber(std::string_view text, Number& value, Number highest) {
  Number parsed{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), parsed);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      std::cmp_less(parsed, 0) || parsed > highest) {
    return false;
  }
  value = parsed;
  return true;
}

bool IsIpAddress(std::string_view text) {
  // inet_pton needs a terminated string, and an in6_addr is large enough for the result of either
  // family.
  const std::string address(text);
  in6_addr scratch{};
  return inet_pton(AF_INET, address.c_str(), &scratch) == 1 ||
         inet_pton(AF_INET6, address.c_str(), &scratch) == 1;
}

std::string WithoutMappedPrefix(std::string_view address) {
  constexpr std::string_view kMapped = "::ffff:";
  if (address.starts_with(kMapped) && address.find('.') != std::string_view::npos) {
    address.remove_prefix(kMapped.size());
  }
  return std::string(address);
}

// Each option listed here takes the next argument as its value; the help flags take none.
constexpr std::string_view kWithValue[] = {"--listen", "--db", "--lobby-timeout", "--rate-limit",
                                           "--trusted-proxy"};

}  // namespace

bool SplitHostPort(std::string_view text, std::string& host, int& port) {
  // The port follows the last colon, so "[::1]:8750" gives host "::1". An unbracketed host that
  // holds a colon, such as "::1:8750", is refused, as are an empty host and a port above 65535;
  // port 0 is accepted.
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string_view hostPart = text.substr(0, colon);
  if (hostPart.starts_with('[') && hostPart.ends_with(']')) {
    hostPart = hostPart.substr(1, hostPart.size() - 2);
  } else if (hostPart.find(':') != std::string_view::npos) {
    return false;
  }
  int parsedPort = 0;
  if (hostPart.empty() || !ParseNumber(text.substr(colon + 1), parsedPort, 65535)) return false;
  host = std::string(hostPart);
  port = parsedPort;
  return true;
}

std::string DefaultDatabasePath(const char* xdgDataHome, const char* home) {
  std::string base;
  // An empty variable counts as unset. With only HOME set to "/home/u" the path is
  // "/home/u/.local/share/courtwise/courtwise-server.db"; with neither it is relative to the
  // working directory.
  if (xdgDataHome && *xdgDataHome) {
    base = xdgDataHome;
  } else if (home && *home) {
    base = std::string(home) + "/.local/share";
  } else {
    base = ".";
  }
  return base + "/courtwise/courtwise-server.db";
}

std::optional<ServerOptions> ParseServerOptions(const std::vector<std::string_view>& args,
                                                std::string& error) {
  ServerOptions options;
  // An option given twice keeps its later value. --help only sets a flag and parsing goes on, so
  // an unknown option after it still fails.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view name = args[i];
    if (name == "--help" || name == "-h") {
      options.help = true;
      continue;
    }
    if (std::find(std::begin(kWithValue), std::end(kWithValue), name) == std::end(kWithValue)) {
      error = "unknown option " + std::string(name);
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      error = std::string(name) + " needs a value";
      return std::nullopt;
    }
    const std::string_view value = args[++i];
    if (name == "--listen") {
      if (!SplitHostPort(value, options.host, options.port)) {
        error = "--listen wants HOST:PORT, not " + std::string(value);
        return std::nullopt;
      }
    } else if (name == "--db") {
      options.databasePath = std::string(value);
    } else if (name == "--lobby-timeout") {
      int seconds = 0;
      // ParseNumber accepts 0, so 0 is refused here on its own.
      if (!ParseNumber(value, seconds, 86400) || seconds == 0) {
        error = "--lobby-timeout wants 1 to 86400 seconds";
        return std::nullopt;
      }
      options.lobbyTimeout = std::chrono::seconds(seconds);
    } else if (name == "--rate-limit") {
      // 0 is accepted here and lets every request through.
      if (!ParseNumber(value, options.requestsPerSecond, 1000000000u)) {
        error = "--rate-limit wants a number of requests per second";
        return std::nullopt;
      }
    } else {
      if (!IsIpAddress(value)) {
        error = "--trusted-proxy wants an IP address";
        return std::nullopt;
      }
      options.trustedProxy = WithoutMappedPrefix(value);
    }
  }
  return options;
}

std::string ClientAddress(std::string_view peer, std::string_view proxyNamed,
                          std::string_view trustedProxy) {
  std::string address = WithoutMappedPrefix(peer);
  // The header counts only when a proxy is configured, the peer is that proxy, and the header
  // names a valid IP address; otherwise, including when the header is missing, the peer itself is
  // used.
  if (!trustedProxy.empty() && address == trustedProxy && IsIpAddress(proxyNamed)) {
    return WithoutMappedPrefix(proxyNamed);
  }
  return address;
}

}  // namespace courtwise_server
