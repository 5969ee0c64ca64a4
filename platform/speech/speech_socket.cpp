/*
 * Builds the datagram sockets of the speech link: a private folder for each game folder, a socket
 * bound by name inside it, and sends and receives limited to one peer path. Open removes a stale
 * socket file, binds, and remembers the file's inode, so that Close removes the name only while
 * the file is still this socket's. Receive filters datagrams by sender and size before Decode, and
 * drops only a bounded number of unwanted ones per call. All sockets are non-blocking, so waiting
 * happens only in WaitReadable.
 */
#include "platform/speech/speech_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace platform::speech {

namespace {

// At most this many unwanted datagrams are dropped in one Receive, so that a
// flood cannot hold the caller's thread; the rest wait for the next call.
constexpr int kMaxDroppedPerReceive = 64;

bool MakeAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  // The path must leave at least one byte for the terminating NUL, which the zeroed address
  // supplies.
  if (path.size() >= sizeof(address.sun_path)) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  return true;
}

// A folder of this user that nobody else can enter, reached without a symbolic link.
bool IsPrivateFolder(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return false;
  // lstat keeps a symbolic link from passing as the folder, and any permission bit for group or
  // others fails the check.
  return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

// A folder of this user, as $XDG_RUNTIME_DIR must be.
bool IsOwnFolder(const std::string& path) {
  struct stat info {};
  return !path.empty() && path.front() == '/' && stat(path.c_str(), &info) == 0 &&
         S_ISDIR(info.st_mode) && info.st_uid == geteuid();
}

std::string ParentFolderAndPrefix() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && IsOwnFolder(runtime)) return std::string(runtime) + "/";
  // Without a usable runtime folder, the user id goes into the name: for id 1000 the link folder's
  // name starts with "1000-courtwise-" under /tmp.
  return "/tmp/" + std::to_string(geteuid()) + "-";
}

bool RemoveStaleSocket(const std::string& path) {
  struct stat info {};
  // A missing file counts as success, since the name is then free to bind.
  if (lstat(path.c_str(), &info) != 0) return errno == ENOENT;
  return S_ISSOCK(info.st_mode) && unlink(path.c_str()) == 0;
}

unsigned long long InodeOf(const std::string& path) {
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return 0;
  return info.st_ino;
}

int NewSocket() {
  return socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

}  // namespace

std::string LinkFolder(std::string_view gameFolder) {
  const std::string folder = ParentFolderAndPrefix() + LinkFolderName(gameFolder);
  // An existing folder is accepted at this step and checked below instead, so one owned by someone
  // else, or reached through a link, is still refused.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return IsPrivateFolder(folder) ? folder : std::string();
}

bool SocketIsLive(const std::string& path) {
  sockaddr_un address;
  if (!MakeAddress(path, address)) return false;
  const int probe = NewSocket();
  if (probe < 0) return false;
  // Connecting a datagram socket to a path succeeds only while a socket is bound there, so a file
  // left behind by a program that has ended is refused.
  const bool live = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
  close(probe);
  return live;
}

bool LinkSocket::Open(const std::string& folder, std::string_view ownName,
                      std::string_view peerName) {
  Close();
  const std::string ownPath = folder + "/" + std::string(ownName);
  sockaddr_un address;
  if (!MakeAddress(ownPath, address) || !RemoveStaleSocket(ownPath)) return false;
  const int descriptor = NewSocket();
  if (descriptor < 0) return false;
  if (bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    close(descriptor);
    return false;
  }
  descriptor_ = descriptor;
  ownPath_ = ownPath;
  peerPath_ = folder + "/" + std::string(peerName);
  // The inode is stored so that Close can tell whether a later program has replaced the file under
  // this name.
  ownInode_ = InodeOf(ownPath_);
  return true;
}

void LinkSocket::Close() {
  if (descriptor_ < 0) return;
  if (OwnsName()) unlink(ownPath_.c_str());
  close(descriptor_);
  descriptor_ = -1;
  ownInode_ = 0;
}

bool LinkSocket::OwnsName() const {
  return descriptor_ >= 0 && ownInode_ != 0 && InodeOf(ownPath_) == ownInode_;
}

bool LinkSocket::Send(const Message& message) {
  sockaddr_un address;
  if (descriptor_ < 0 || !MakeAddress(peerPath_, address)) return false;
  const std::string datagram = Encode(message);
  const ssize_t sent =
      sendto(descriptor_, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
             reinterpret_cast<sockaddr*>(&address), sizeof(address));
  // A partial send counts as failure, and with MSG_DONTWAIT a full peer queue fails here instead
  // of blocking.
  return sent == ssize_t(datagram.size());
}

std::optional<Message> LinkSocket::Receive() {
  if (descriptor_ < 0) return std::nullopt;
  std::array<char, kMaxDatagramBytes + 1> buffer;
  for (int dropped = 0; dropped < kMaxDroppedPerReceive; ++dropped) {
    sockaddr_un sender{};
    socklen_t senderLength = sizeof(sender);
    // MSG_TRUNC: the datagram's whole length, so an over-long one is seen as such.
    const ssize_t length =
        recvfrom(descriptor_, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC,
                 reinterpret_cast<sockaddr*>(&sender), &senderLength);
    // An empty queue, or any other error, ends the call at once.
    if (length < 0) return std::nullopt;
    // An unnamed sender leaves only the family in the address, which gives zero path bytes and an
    // empty path that cannot match peerPath_.
    const size_t pathBytes = senderLength > offsetof(sockaddr_un, sun_path)
                                 ? senderLength - offsetof(sockaddr_un, sun_path)
                                 : 0;
    const std::string_view senderPath(sender.sun_path, strnlen(sender.sun_path, pathBytes));
    // Datagrams skipped here are already read off the queue, so the loop moves on to the next one
    // and counts it towards the limit.
    if (senderPath != peerPath_ || size_t(length) > kMaxDatagramBytes) continue;
    if (auto message = Decode(std::string_view(buffer.data(), size_t(length)))) return message;
  }
  return std::nullopt;
}

bool LinkSocket::WaitReadable(int timeoutMs) {
  if (descriptor_ < 0) return false;
  pollfd watched{descriptor_, POLLIN, 0};
  int ready;
  do {
    ready = poll(&watched, 1, timeoutMs);
  } while (ready < 0 && errno == EINTR);
  return ready > 0;
}

}  // namespace platform::speech
