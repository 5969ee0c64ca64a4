/*
 * Tests the link folder and LinkSocket of platform::speech on real Unix datagram sockets. The
 * fixture points XDG_RUNTIME_DIR at a fresh owner-only folder named after the process id and
 * restores the previous value afterwards, so LinkFolder creates its per-game folder there.
 * LinkFolder must give a 0700 directory owned by the effective user, fall back to /tmp under the
 * user's id, and return an empty string for anything else. OpenPair binds a game and a server
 * socket in that folder, each naming the other as its peer; the remaining cases cover round trips,
 * dropping of strangers and malformed datagrams, stale-socket replacement, name takeover and
 * address length.
 */
#include "platform/speech/speech_socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
namespace wire = platform::speech;

// Only passed to LinkFolderName and LinkFolder to derive the link folder.
constexpr const char* kGameFolder = "/games/courtwise/";

// A private runtime folder of the test's own in $XDG_RUNTIME_DIR.
class SpeechSocketTest : public ::testing::Test {
 protected:
  SpeechSocketTest() {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    if (saved) savedRuntime_ = saved;
    runtime_ = fs::temp_directory_path() / ("courtwise-socket-test-" + std::to_string(getpid()));
    // remove_all first, so a folder left by an earlier process with the same pid brings no old
    // sockets into this run.
    fs::remove_all(runtime_);
    fs::create_directories(runtime_);
    // Replace sets exactly owner-only, whatever mode the umask gave create_directories.
    fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  ~SpeechSocketTest() override {
    if (savedRuntime_)
      setenv("XDG_RUNTIME_DIR", savedRuntime_->c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    fs::remove_all(runtime_);
  }

  // The expected folder: the runtime folder plus the name LinkFolderName derives from the game
  // folder.
  std::string Folder() const { return (runtime_ / wire::LinkFolderName(kGameFolder)).string(); }

  // Binds a plain socket at `path` and closes it: the file a killed program leaves.
  static void LeaveStaleSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // copy writes at most 107 bytes, so sun_path keeps a terminating zero from the
    // value-initialised struct.
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    const int left = socket(AF_UNIX, SOCK_DGRAM, 0);
    ASSERT_EQ(bind(left, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // Closing the bound socket leaves its file in place with nothing listening behind it.
    close(left);
  }

  // A game and a server socket that reach each other.
  void OpenPair() {
    const std::string folder = wire::LinkFolder(kGameFolder);
    ASSERT_FALSE(folder.empty());
    // Each socket binds its own name and is given the other's, which is where it sends and whom it
    // accepts.
    ASSERT_TRUE(game.Open(folder, wire::kGameSocketName, wire::kServerSocketName));
    ASSERT_TRUE(server.Open(folder, wire::kServerSocketName, wire::kGameSocketName));
  }

  fs::path runtime_;
  std::optional<std::string> savedRuntime_;
  wire::LinkSocket game;
  wire::LinkSocket server;
};

TEST_F(SpeechSocketTest, TheFolderIsMadeForTheUserAloneUnderTheRuntimeFolder) {
  const std::string folder = wire::LinkFolder(kGameFolder);
  EXPECT_EQ(folder, Folder());
  struct stat info {};
  ASSERT_EQ(lstat(folder.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(info.st_uid, geteuid());
  EXPECT_EQ(wire::LinkFolder(kGameFolder), folder);  // found again, not refused
}

TEST_F(SpeechSocketTest, WithoutARuntimeFolderItLiesInTmpUnderTheUsersId) {
  unsetenv("XDG_RUNTIME_DIR");
  const std::string folder = wire::LinkFolder(kGameFolder);
  // The fallback name joins the effective uid and the folder name with a hyphen.
  EXPECT_EQ(folder, "/tmp/" + std::to_string(geteuid()) + "-" + wire::LinkFolderName(kGameFolder));
  struct stat info {};
  ASSERT_EQ(lstat(folder.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // Removed here because the fixture's destructor only cleans its own runtime folder.
  fs::remove_all(folder);
  // A runtime folder named by a relative path is not trusted either.
  setenv("XDG_RUNTIME_DIR", "relative/run", 1);
  // rfind at position 0 checks for the /tmp/ prefix.
  EXPECT_EQ(wire::LinkFolder(kGameFolder).rfind("/tmp/", 0), 0u);
  fs::remove_all(wire::LinkFolder(kGameFolder));
}

TEST_F(SpeechSocketTest, RefusesAFolderOthersCouldEnterOrThatIsNoFolder) {
  const std::string folder = Folder();
  fs::create_directories(folder);
  // Mode 0755: group and others may enter, so LinkFolder must return an empty string.
  fs::permissions(folder,
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::replace);
  EXPECT_EQ(wire::LinkFolder(kGameFolder), "");
  fs::remove_all(folder);

  const fs::path elsewhere = runtime_ / "elsewhere";
  fs::create_directories(elsewhere);
  fs::permissions(elsewhere, fs::perms::owner_all, fs::perm_options::replace);
  // The link points at an owner-only folder that would pass, so the refusal rests on the name
  // being a link.
  fs::create_directory_symlink(elsewhere, folder);
  EXPECT_EQ(wire::LinkFolder(kGameFolder), "");
  fs::remove(folder);

  // A regular file in the folder's place is refused too.
  std::ofstream(folder) << "not a folder";
  EXPECT_EQ(wire::LinkFolder(kGameFolder), "");
}

TEST_F(SpeechSocketTest, MessagesTravelBothWays) {
  OpenPair();
  ASSERT_TRUE(game.Send({wire::kSpeak, 5, "Ann Lee"}));
  ASSERT_TRUE(server.WaitReadable(1000));
  const auto request = server.Receive();
  ASSERT_TRUE(request.has_value());
  EXPECT_EQ(request->code, wire::kSpeak);
  EXPECT_EQ(request->request, 5u);
  EXPECT_EQ(request->text, "Ann Lee");
  EXPECT_FALSE(server.Receive().has_value());  // never blocks
  ASSERT_TRUE(server.Send({wire::kGone, 0, {}}));
  const auto gone = game.Receive();
  ASSERT_TRUE(gone.has_value());
  EXPECT_EQ(gone->code, wire::kGone);
}

TEST_F(SpeechSocketTest, OnlyThePeerIsHeard) {
  OpenPair();
  wire::LinkSocket stranger;
  // Bound under a different name in the same folder and sending to the server, this socket is not
  // the server's peer, so its datagram must be dropped.
  ASSERT_TRUE(stranger.Open(Folder(), "Courtwise2", wire::kServerSocketName));
  ASSERT_TRUE(stranger.Send({wire::kSpeak, 0, "named stranger"}));
  // An unbound socket has no address to check: it is a stranger too.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  server.OwnPath().copy(address.sun_path, sizeof(address.sun_path) - 1);
  const int unbound = socket(AF_UNIX, SOCK_DGRAM, 0);
  const std::string datagram = wire::Encode({wire::kQuit, 0, {}});
  // Sent from an unbound socket, so the datagram arrives with no sender path at all.
  ASSERT_EQ(sendto(unbound, datagram.data(), datagram.size(), 0,
                   reinterpret_cast<sockaddr*>(&address), sizeof(address)),
            ssize_t(datagram.size()));
  close(unbound);
  ASSERT_TRUE(game.Send({wire::kSpeak, 0, "the game"}));
  const auto heard = server.Receive();
  ASSERT_TRUE(heard.has_value());
  EXPECT_EQ(heard->text, "the game");
  // Both stranger datagrams were dropped; only the game's was delivered.
  EXPECT_FALSE(server.Receive().has_value());
}

TEST_F(SpeechSocketTest, BadDatagramsFromThePeerAreSkippedOnTheWayToAGoodOne) {
  OpenPair();
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  server.OwnPath().copy(address.sun_path, sizeof(address.sun_path) - 1);
  const std::string head = wire::Encode({wire::kSpeak, 0, {}});
  // Three malformed shapes: no head at all, a head followed by a byte the decoder refuses, and
  // text one byte over kMaxTextBytes.
  const std::string bad[] = {"not a message", head + "\xFF",
                             head + std::string(wire::kMaxTextBytes + 1, 'a')};
  for (const std::string& datagram : bad)
    ASSERT_EQ(sendto(game.Descriptor(), datagram.data(), datagram.size(), 0,
                     reinterpret_cast<sockaddr*>(&address), sizeof(address)),
              ssize_t(datagram.size()));
  ASSERT_TRUE(game.Send({wire::kSpeak, 0, "after the bad ones"}));
  // A single Receive skips all three and returns the first good datagram.
  const auto heard = server.Receive();
  ASSERT_TRUE(heard.has_value());
  EXPECT_EQ(heard->text, "after the bad ones");
}

TEST_F(SpeechSocketTest, AStaleSocketFileIsReplacedButNoOtherFile) {
  const std::string folder = wire::LinkFolder(kGameFolder);
  const std::string path = folder + "/Courtwise";
  LeaveStaleSocket(path);
  // A socket file with nothing behind it does not count as live.
  EXPECT_FALSE(wire::SocketIsLive(path));
  ASSERT_TRUE(game.Open(folder, wire::kGameSocketName, wire::kServerSocketName));
  // Open removed the stale file and bound a working socket in its place.
  EXPECT_TRUE(wire::SocketIsLive(path));
  game.Close();
  // Close removes the file it bound.
  EXPECT_FALSE(fs::exists(path));

  std::ofstream(path) << "keep me";
  // A regular file at the socket's path is neither removed nor replaced, so Open fails and the
  // contents survive.
  EXPECT_FALSE(game.Open(folder, wire::kGameSocketName, wire::kServerSocketName));
  std::string kept;
  std::getline(std::ifstream(path), kept);
  EXPECT_EQ(kept, "keep me");
}

TEST_F(SpeechSocketTest, ANameTakenOverIsLeftToItsNewOwner) {
  OpenPair();
  EXPECT_TRUE(server.OwnsName());
  wire::LinkSocket newer;
  ASSERT_TRUE(newer.Open(Folder(), wire::kServerSocketName, wire::kGameSocketName));
  // A second socket opening the same name takes it over, and the first one then reports that the
  // name is no longer its own.
  EXPECT_FALSE(server.OwnsName());
  // Closing the displaced socket must leave the newer owner's file in place.
  server.Close();
  EXPECT_TRUE(wire::SocketIsLive(newer.OwnPath()));
  ASSERT_TRUE(game.Send({wire::kSpeak, 0, "to the newer"}));
  const auto heard = newer.Receive();
  ASSERT_TRUE(heard.has_value());
  EXPECT_EQ(heard->text, "to the newer");
}

TEST_F(SpeechSocketTest, SendingToNobodyFails) {
  const std::string folder = wire::LinkFolder(kGameFolder);
  ASSERT_TRUE(game.Open(folder, wire::kGameSocketName, wire::kServerSocketName));
  // No server socket exists yet, so the send fails.
  EXPECT_FALSE(game.Send({wire::kSpeak, 0, "nobody"}));
  // A dead socket file under the server's name still makes the send fail.
  LeaveStaleSocket(folder + "/Courtwise speech");
  EXPECT_FALSE(game.Send({wire::kSpeak, 0, "a dead server"}));
  // A zero timeout only checks and returns at once, with nothing to read.
  EXPECT_FALSE(game.WaitReadable(0));
}

TEST_F(SpeechSocketTest, ANameTooLongForASocketAddressIsRefused) {
  const std::string folder = wire::LinkFolder(kGameFolder);
  // 120 characters plus the folder path exceed the 108-byte sun_path, so Open fails and leaves the
  // socket closed.
  EXPECT_FALSE(game.Open(folder, std::string(120, 'x'), wire::kServerSocketName));
  EXPECT_FALSE(game.IsOpen());
}

}  // namespace
