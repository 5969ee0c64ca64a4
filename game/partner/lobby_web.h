#pragma once

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

struct GameContext;

// The four requests of the web lobby and what the game does with their
// answers. Every answer whose first character is "0" is a success; its
// payload begins at the third character.

// Letters, digits and - . _ ~ stay; every other byte becomes %XX.
std::string PercentEncode(std::string_view value);

// The server's base address, then the path template with each "%s" replaced
// by the next value, percent-encoded. The template's own blanks travel as
// %20, since a URL cannot hold a blank.
std::string LobbyUrl(std::string_view server, std::string_view pathTemplate,
                     std::initializer_list<std::string_view> values);

// Text without leading and trailing white space.
std::string_view TrimWhiteSpace(std::string_view text);

// The show1.php payload into the partner list: Login, FirstName and LastName
// of every entry are cleared first (Address is kept); at most
// kMostListedPartners records are taken, the rest is left out. Returns the
// number of records taken, 0 for an empty payload.
int ParsePartnerList(GameContext& ctx, std::string_view payload);

// The choose.php payload: own login, second value, partner login, partner
// address; missing fields are empty, a fifth and later fields are not read.
std::array<std::string, 4> SplitChooseAnswer(std::string_view payload);

// Announces the player and fetches the list; true when both worked. Every
// failure plays its clip, waits for its end and leaves the lobby.
bool LobbyAnnounce(GameContext& ctx);
// Fetches and parses the list, then plays the key help; true when it worked.
bool LobbyFetchList(GameContext& ctx);
// Invites the partner under the cursor, or starts the match at once when the
// invitation cannot be delivered.
void LobbyChoose(GameContext& ctx);
// Takes the player off the lobby; silent, whatever happens.
bool LobbyRemove(GameContext& ctx);
