/*
 * Tests Lobby, the server's list of waiting players, through Announce, ListAnswer, Remove and
 * Choose. Each call takes an explicit time point, so expiry is tested without waiting. Times are
 * seconds after a fixed start. With default LobbyLimits, a player last announced at t is still
 * listed at t+119 and gone at t+120. ListAnswer gives "0|" followed by login^first^last records
 * joined by "|" in first-arrival order. Choose gives the partner's login, the address that
 * announced it and a new token, or nothing for a login that is absent or expired.
 */
#include "server/lobby.h"

#include <gtest/gtest.h>

#include <set>

namespace courtwise_server {
namespace {

using std::chrono::seconds;

// Names default to F and L, so tests about timing or limits need only a login and an address.
WaitingPlayer Player(std::string login, std::string address, std::string first = "F",
                     std::string last = "L") {
  WaitingPlayer player;
  player.login = std::move(login);
  player.firstName = std::move(first);
  player.lastName = std::move(last);
  player.address = std::move(address);
  return player;
}

class LobbyTest : public testing::Test {
 protected:
  Clock::time_point At(int secondsFromStart) const { return start_ + seconds(secondsFromStart); }

  // Starting 1000 s after the clock's epoch keeps every At value well clear of it.
  Clock::time_point start_ = Clock::time_point() + seconds(1000);
  Lobby lobby_{LobbyLimits{}};
};

TEST_F(LobbyTest, ListKeepsArrivalOrderWhenPlayersRefresh) {
  ASSERT_EQ(lobby_.Announce(Player("ann", "10.0.0.1", "Ann", "Lee"), At(0)),
            AnnounceResult::Announced);
  ASSERT_EQ(lobby_.Announce(Player("bob", "10.0.0.2", "Bob", "Kay"), At(1)),
            AnnounceResult::Announced);
  // Ann's refresh changes her first name but keeps her ahead of Bob, so order follows first
  // arrival, not the latest announcement.
  ASSERT_EQ(lobby_.Announce(Player("ann", "10.0.0.1", "Anne", "Lee"), At(2)),
            AnnounceResult::Announced);
  EXPECT_EQ(lobby_.ListAnswer(At(3)), "0|ann^Anne^Lee|bob^Bob^Kay");
}

// The list is asked for far more often than it changes; every change must
// still show at once.
TEST_F(LobbyTest, ListFollowsEveryChange) {
  lobby_.Announce(Player("ann", "10.0.0.1", "Ann", "Lee"), At(0));
  EXPECT_EQ(lobby_.ListAnswer(At(0)), "0|ann^Ann^Lee");
  lobby_.Announce(Player("ann", "10.0.0.1", "Ann", "Lee"), At(60));
  EXPECT_EQ(lobby_.ListAnswer(At(61)), "0|ann^Ann^Lee");
  lobby_.Announce(Player("ann", "10.0.0.1", "Anna", "Lee"), At(62));
  EXPECT_EQ(lobby_.ListAnswer(At(62)), "0|ann^Anna^Lee");
  lobby_.Announce(Player("bob", "10.0.0.2", "Bob", "Kay"), At(63));
  EXPECT_EQ(lobby_.ListAnswer(At(63)), "0|ann^Anna^Lee|bob^Bob^Kay");
  // Ann's refresh at 62 keeps her until 182; Bob stays until 183.
  EXPECT_EQ(lobby_.ListAnswer(At(181)), "0|ann^Anna^Lee|bob^Bob^Kay");
  // At 182 Ann's 120 s have run out (62 + 120) while Bob's have not (63 + 120 = 183).
  EXPECT_EQ(lobby_.ListAnswer(At(182)), "0|bob^Bob^Kay");
  lobby_.Remove("bob", "10.0.0.2", At(182));
  // With everyone gone only the success mark remains.
  EXPECT_EQ(lobby_.ListAnswer(At(182)), "0|");
}

TEST_F(LobbyTest, EmptyListIsTheSuccessMarkAlone) {
  EXPECT_EQ(lobby_.ListAnswer(At(0)), "0|");
}

TEST_F(LobbyTest, PlayerDropsOffAfterTheTimeoutWithoutAnnouncing) {
  lobby_.Announce(Player("ann", "10.0.0.1"), At(0));
  lobby_.Announce(Player("bob", "10.0.0.2"), At(0));
  lobby_.Announce(Player("bob", "10.0.0.2"), At(100));
  // At 119 both are listed. At 120 Ann (announced at 0) is gone, while Bob, refreshed at 100,
  // stays until 220.
  EXPECT_EQ(lobby_.ListAnswer(At(119)), "0|ann^F^L|bob^F^L");
  EXPECT_EQ(lobby_.ListAnswer(At(120)), "0|bob^F^L");
  // Choose sees the same expiry as the list: Ann cannot be chosen at 120, and Bob can at 219 but
  // is listed no more at 220.
  EXPECT_FALSE(lobby_.Choose("ann", At(120)));
  EXPECT_TRUE(lobby_.Choose("bob", At(219)));
  EXPECT_EQ(lobby_.ListAnswer(At(220)), "0|");
}

TEST_F(LobbyTest, OnlyTheAnnouncingAddressMayRefreshOrRemove) {
  lobby_.Announce(Player("ann", "10.0.0.1", "Ann", "Lee"), At(0));
  // A refresh from another address is refused, and the names stay as Ann's own, as the list below
  // shows.
  EXPECT_EQ(lobby_.Announce(Player("ann", "10.0.0.9", "Eve", "Evil"), At(1)),
            AnnounceResult::OtherAddress);
  // Removal from the wrong address returns false and leaves Ann listed.
  EXPECT_FALSE(lobby_.Remove("ann", "10.0.0.9", At(1)));
  EXPECT_EQ(lobby_.ListAnswer(At(1)), "0|ann^Ann^Lee");
  // Choose still gives the address that first announced the login.
  EXPECT_EQ(lobby_.Choose("ann", At(1))->partnerAddress, "10.0.0.1");
  EXPECT_TRUE(lobby_.Remove("ann", "10.0.0.1", At(2)));
  EXPECT_EQ(lobby_.ListAnswer(At(2)), "0|");
  // Once the login is free, anyone may take it.
  EXPECT_EQ(lobby_.Announce(Player("ann", "10.0.0.9"), At(3)), AnnounceResult::Announced);
}

TEST_F(LobbyTest, AnExpiredLoginCanBeAnnouncedFromElsewhere) {
  lobby_.Announce(Player("ann", "10.0.0.1"), At(0));
  // Ann expired at 120, so the login is free and the new address takes it; Choose then gives that
  // address.
  EXPECT_EQ(lobby_.Announce(Player("ann", "10.0.0.9"), At(120)), AnnounceResult::Announced);
  EXPECT_EQ(lobby_.Choose("ann", At(121))->partnerAddress, "10.0.0.9");
}

TEST_F(LobbyTest, RemovingSomeoneNotWaitingIsNoFault) {
  // Removing a login that is not waiting reports success.
  EXPECT_TRUE(lobby_.Remove("nobody", "10.0.0.1", At(0)));
}

TEST_F(LobbyTest, ChooseGivesTheAddressAndAFreshTokenEachTime) {
  lobby_.Announce(Player("bob", "10.0.0.2"), At(0));
  std::set<std::string> tokens;
  // Twenty Choose calls for the same login all succeed, so choosing does not take the player off
  // the list.
  for (int i = 0; i < 20; ++i) {
    const auto pairing = lobby_.Choose("bob", At(1));
    ASSERT_TRUE(pairing);
    EXPECT_EQ(pairing->partnerLogin, "bob");
    EXPECT_EQ(pairing->partnerAddress, "10.0.0.2");
    EXPECT_EQ(pairing->token.size(), 16u);
    // Tokens are 16 characters of lowercase hexadecimal.
    EXPECT_EQ(pairing->token.find_first_not_of("0123456789abcdef"), std::string::npos);
    tokens.insert(pairing->token);
  }
  // All twenty tokens differ from one another.
  EXPECT_EQ(tokens.size(), 20u);
  EXPECT_FALSE(lobby_.Choose("nobody", At(1)));
}

TEST(LobbyLimitsTest, FullLobbyRefusesNewcomersButNotRefreshes) {
  LobbyLimits limits;
  limits.maxWaiting = 2;
  Lobby lobby(limits);
  const auto now = Clock::time_point() + seconds(5);
  EXPECT_EQ(lobby.Announce(Player("a", "1"), now), AnnounceResult::Announced);
  EXPECT_EQ(lobby.Announce(Player("b", "2"), now), AnnounceResult::Announced);
  // With maxWaiting 2 and both places taken, a third login is refused with LobbyFull.
  EXPECT_EQ(lobby.Announce(Player("c", "3"), now), AnnounceResult::LobbyFull);
  // A login already waiting may still refresh when the lobby is full, and the list is unchanged.
  EXPECT_EQ(lobby.Announce(Player("a", "1"), now), AnnounceResult::Announced);
  EXPECT_EQ(lobby.ListAnswer(now), "0|a^F^L|b^F^L");
}

// The game keeps at most 999 players and reads at most 10,000 bytes; the list
// ends with a whole record rather than a cut one.
TEST(LobbyLimitsTest, ListStopsAtWholeRecordsWithinTheGamesLimits) {
  const auto now = Clock::time_point() + seconds(5);
  Lobby many(LobbyLimits{});
  // All 1200 are accepted, so the default limits allow more players than the list will show.
  for (int i = 0; i < 1200; ++i) {
    ASSERT_EQ(many.Announce(Player(std::to_string(i), "1", "", ""), now),
              AnnounceResult::Announced);
  }
  const std::string list = many.ListAnswer(now);
  // A list of n records holds n "|" characters (one after "0", then one between each pair), so 999
  // bars means 999 records. The last of them is login 998 with empty names.
  EXPECT_EQ(std::count(list.begin(), list.end(), '|'), 999);
  EXPECT_TRUE(list.ends_with("|998^^"));

  Lobby wide(LobbyLimits{});
  const std::string name(99, 'n');
  for (int i = 0; i < 60; ++i) wide.Announce(Player(std::to_string(i), "1", name, name), now);
  const std::string widelist = wide.ListAnswer(now);
  // A two-digit login plus two 99-byte names and two carets is 202 bytes; the extra 1 below is the
  // "|" before the record.
  const size_t recordBytes = 2 + 2 * 99 + 2;  // two-digit logins after the first ten
  EXPECT_LE(widelist.size(), 10000u);
  // The list is no more than 10,000 bytes, yet one more record would pass that limit, so as many
  // whole records are kept as fit.
  EXPECT_GT(widelist.size() + recordBytes + 1, 10000u);
  // The list ends with a complete record's last name, not a cut one.
  EXPECT_TRUE(widelist.ends_with("^" + name + "^" + name));
}

}  // namespace
}  // namespace courtwise_server
