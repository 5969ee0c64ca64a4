#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/speech/speech_wire.h"

// The Unix-domain datagram sockets of the speech link. Each program binds one
// socket, named after its caption, in a folder only the user can enter, and
// takes datagrams only from the one peer socket it expects there.

namespace platform::speech {

// The private folder of the game folder `gameFolder` (its path, ending in
// '/'): under $XDG_RUNTIME_DIR when that is set, else under /tmp with the
// user's id in the name. Made with mode 0700 when missing. Empty when it
// cannot be made, or when what is there is not a folder of this user that
// nobody else may enter.
std::string LinkFolder(std::string_view gameFolder);

// True when a socket is bound at `path` and would take a datagram.
bool SocketIsLive(const std::string& path);

class LinkSocket {
 public:
  LinkSocket() = default;
  ~LinkSocket() { Close(); }
  LinkSocket(const LinkSocket&) = delete;
  LinkSocket& operator=(const LinkSocket&) = delete;

  // Binds `ownName` in `folder`, replacing whatever socket file a previous run
  // left under that name (a file of any other kind is never removed). Only
  // datagrams sent from `peerName` in the same folder are taken.
  bool Open(const std::string& folder, std::string_view ownName, std::string_view peerName);
  // Closes the socket and removes its file, unless another program has
  // already bound that name anew.
  void Close();

  bool IsOpen() const { return descriptor_ >= 0; }
  int Descriptor() const { return descriptor_; }
  const std::string& OwnPath() const { return ownPath_; }
  const std::string& PeerPath() const { return peerPath_; }

  // Posts to the peer without waiting; false when nobody is bound there or
  // its queue is full.
  bool Send(const Message& message);
  // The next message from the peer, without waiting. Datagrams from anyone
  // else, and malformed ones, are read and dropped. None when no message of
  // the peer is waiting.
  std::optional<Message> Receive();
  // Waits up to timeoutMs for a datagram; false when none came.
  bool WaitReadable(int timeoutMs);
  // The socket file under our name is still the one we bound.
  bool OwnsName() const;

 private:
  int descriptor_ = -1;
  std::string ownPath_;
  std::string peerPath_;
  unsigned long long ownInode_ = 0;
};

}  // namespace platform::speech
