/*
 * Keeps the players waiting for a partner, indexed by login and by arrival number, and builds a
 * cached list answer. Every public call first runs DropExpired, which sweeps at most once per
 * second, so each call also checks Expired on the entry it touches. Changes to membership or names
 * clear cachedListValid_; a lastSeen refresh alone leaves the cached text.
 */
#include "server/lobby.h"

#include <algorithm>
#include <random>

namespace courtwise_server {
namespace {

constexpr auto kSweepInterval = std::chrono::seconds(1);

}  // namespace

bool Lobby::Expired(const WaitingPlayer& player, Clock::time_point now) const {
  return now - player.lastSeen >= limits_.timeout;
}

void Lobby::Erase(std::unordered_map<std::string, WaitingPlayer>::iterator it) {
  cachedListValid_ = false;
  // The arrival index is erased first, while it still refers to a live entry.
  byArrival_.erase(it->second.arrival);
  byLogin_.erase(it);
}

void Lobby::DropExpired(Clock::time_point now) {
  if (now - lastSweep_ < kSweepInterval) return;
  lastSweep_ = now;
  for (auto it = byLogin_.begin(); it != byLogin_.end();) {
    // next is taken before Erase invalidates it.
    auto next = std::next(it);
    if (Expired(it->second, now)) Erase(it);
    it = next;
  }
}

AnnounceResult Lobby::Announce(WaitingPlayer player, Clock::time_point now) {
  DropExpired(now);
  auto it = byLogin_.find(player.login);
  // An expired entry counts as gone, so another address may take the login. It then comes back
  // with a new arrival number, subject to the lobby limit.
  if (it != byLogin_.end() && Expired(it->second, now)) {
    Erase(it);
    it = byLogin_.end();
  }
  player.lastSeen = now;
  if (it != byLogin_.end()) {
    if (it->second.address != player.address) return AnnounceResult::OtherAddress;
    // A refresh from the same address keeps the player's place in the arrival order.
    player.arrival = it->second.arrival;
    if (player.firstName != it->second.firstName || player.lastName != it->second.lastName) {
      cachedListValid_ = false;
    }
    it->second = std::move(player);
    return AnnounceResult::Announced;
  }
  // The limit only turns away new logins; refreshes of listed players always pass.
  if (byLogin_.size() >= limits_.maxWaiting) return AnnounceResult::LobbyFull;
  player.arrival = nextArrival_++;
  cachedListValid_ = false;
  byArrival_.emplace(player.arrival, player.login);
  byLogin_.emplace(player.login, std::move(player));
  return AnnounceResult::Announced;
}

std::string Lobby::ListAnswer(Clock::time_point now) {
  DropExpired(now);
  if (!cachedListValid_ || now >= cachedListExpires_) {
    cachedList_ = RenderList(now);
    cachedListValid_ = true;
  }
  return cachedList_;
}

std::string Lobby::RenderList(Clock::time_point now) {
  cachedListExpires_ = Clock::time_point::max();
  std::string answer = "0|";
  size_t records = 0;
  for (const auto& [arrival, login] : byArrival_) {
    const WaitingPlayer& player = byLogin_.at(login);
    if (Expired(player, now)) continue;
    // Refreshes only move this later, so the list is at worst rendered again
    // too early, never shown with a player who has gone.
    cachedListExpires_ = std::min(cachedListExpires_, player.lastSeen + limits_.timeout);
    // After "0|", login "ab" with names "c" and "d" makes the 6-byte record "ab^c^d"; the + 2
    // counts its two '^' marks.
    const size_t separator = records == 0 ? 0 : 1;
    const size_t recordBytes =
        player.login.size() + player.firstName.size() + player.lastName.size() + 2;
    if (records == limits_.maxListRecords ||
        answer.size() + separator + recordBytes > limits_.maxListBytes) {
      // Stopping rather than skipping keeps the list a prefix of byArrival_'s order.
      break;
    }
    if (separator) answer += '|';
    answer += player.login;
    answer += '^';
    answer += player.firstName;
    answer += '^';
    answer += player.lastName;
    ++records;
  }
  return answer;
}

std::optional<Pairing> Lobby::Choose(std::string_view partnerLogin, Clock::time_point now) {
  DropExpired(now);
  const auto it = byLogin_.find(std::string(partnerLogin));
  if (it == byLogin_.end() || Expired(it->second, now)) return std::nullopt;
  // The partner stays in the lobby, and each call makes a fresh token.
  return Pairing{it->second.login, it->second.address, NewPairingToken()};
}

bool Lobby::Remove(std::string_view login, std::string_view address, Clock::time_point now) {
  DropExpired(now);
  const auto it = byLogin_.find(std::string(login));
  // An absent or expired login counts as removed. A different address leaves the entry in place
  // and returns false.
  if (it == byLogin_.end() || Expired(it->second, now)) return true;
  if (it->second.address != address) return false;
  Erase(it);
  return true;
}

std::string NewPairingToken() {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::random_device source;
  std::string token;
  for (int half = 0; half < 2; ++half) {
    // Two 32-bit draws give 16 hex digits, each word's lowest four bits first.
    uint32_t bits = source();
    for (int i = 0; i < 8; ++i, bits >>= 4) token += kDigits[bits & 0xF];
  }
  return token;
}

}  // namespace courtwise_server
