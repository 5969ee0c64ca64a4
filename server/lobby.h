#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

// The players waiting for a partner, kept in memory: a waiting player
// announces again every 45 seconds, so after a restart the list fills again
// by itself. Time is passed in by the caller so that expiry can be tested
// without waiting.

namespace courtwise_server {

using Clock = std::chrono::steady_clock;

struct WaitingPlayer {
  std::string login;
  std::string userId;
  std::string firstName;
  std::string lastName;
  std::string address;  // where the announcement came from
  Clock::time_point lastSeen;
  uint64_t arrival = 0;  // keeps the list in the order players arrived
};

enum class AnnounceResult { Announced, OtherAddress, LobbyFull };

struct Pairing {
  std::string partnerLogin;
  std::string partnerAddress;
  std::string token;
};

struct LobbyLimits {
  std::chrono::seconds timeout{120};
  size_t maxWaiting = 10000;
  // The game reads one answer of at most 10,000 bytes and keeps at most 999
  // players, so the list never offers more than it can take in whole records.
  size_t maxListBytes = 10000;
  size_t maxListRecords = 999;
};

class Lobby {
 public:
  explicit Lobby(LobbyLimits limits) : limits_(limits) {}

  // A new player, or a refresh of one who is waiting; a waiting login can be
  // refreshed only from the address that announced it.
  AnnounceResult Announce(WaitingPlayer player, Clock::time_point now);

  // "0|" and the waiting players as login^first^last records joined by "|",
  // in the order they arrived.
  std::string ListAnswer(Clock::time_point now);

  // The address of a waiting partner with a fresh token for the pairing;
  // nullopt when that login is not waiting.
  std::optional<Pairing> Choose(std::string_view partnerLogin, Clock::time_point now);

  // False when the login is waiting but was announced from another address.
  // Removing a login that is not waiting is no fault: the player is gone.
  bool Remove(std::string_view login, std::string_view address, Clock::time_point now);

 private:
  bool Expired(const WaitingPlayer& player, Clock::time_point now) const;
  void DropExpired(Clock::time_point now);
  void Erase(std::unordered_map<std::string, WaitingPlayer>::iterator it);

  std::string RenderList(Clock::time_point now);

  LobbyLimits limits_;
  // The list changes only when a player arrives, renames, leaves or expires,
  // while it is asked for far more often.
  std::string cachedList_;
  bool cachedListValid_ = false;
  Clock::time_point cachedListExpires_{};
  std::unordered_map<std::string, WaitingPlayer> byLogin_;
  std::map<uint64_t, std::string> byArrival_;
  uint64_t nextArrival_ = 0;
  Clock::time_point lastSweep_{};
};

// 16 hexadecimal digits from the system's random source.
std::string NewPairingToken();

}  // namespace courtwise_server
