/*
 * Launches the real server program as a child process and talks plain HTTP/1.1 to it over loopback
 * sockets. Start spawns it with its stdout on a pipe and reads the first line it prints to learn
 * the port it bound. Stop signals and reaps the child, and the destructor calls it with SIGTERM,
 * so a started server is stopped when the object goes away. HttpRequest binds the client socket to
 * a chosen local address before connecting, which sets the peer address the server sees. It then
 * reads one answer, bounded by Content-Length or by the end of the connection.
 */
#include "tests/server/server_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

// Passed to posix_spawn so the child inherits this process's environment.
extern char** environ;

namespace {

// Applies to each wait in ReadFirstLine, not to the whole read.
constexpr int kStartTimeoutMs = 10000;

// Reads the first line the server prints, within the time-out.
std::string ReadFirstLine(int fd) {
  std::string line;
  pollfd watch{fd, POLLIN, 0};
  // Stops once a newline has arrived, on a poll time-out or error, or at end of file; without a
  // newline the whole of what was read is returned.
  while (line.find('\n') == std::string::npos && poll(&watch, 1, kStartTimeoutMs) == 1) {
    char buffer[256];
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    line.append(buffer, static_cast<size_t>(got));
  }
  return line.substr(0, line.find('\n'));
}

int ConnectFrom(const char* fromAddress, int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  // Binding to this local address before connect makes it the peer address the server sees.
  inet_pton(AF_INET, fromAddress, &local.sin_addr);
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(static_cast<uint16_t>(port));
  inet_pton(AF_INET, "127.0.0.1", &remote.sin_addr);
  // The 5-second receive time-out makes recv fail instead of blocking for good on a server that
  // neither answers nor closes, which ends ReadAnswer's loop.
  timeval timeout{5, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// The length the head announces; a body without one runs to the end.
size_t ContentLength(std::string_view head) {
  // The leading CRLF limits matches to the start of a header line, and lowering the whole head
  // makes the name match in any case.
  constexpr std::string_view kField = "\r\ncontent-length:";
  std::string lower(head);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t at = lower.find(kField);
  if (at == std::string::npos) return std::string::npos;
  // strtoul skips the space after the colon and stops at the first non-digit, so "Content-Length:
  // 12\r\n" gives 12.
  return static_cast<size_t>(std::strtoul(lower.c_str() + at + kField.size(), nullptr, 10));
}

// Reads one answer: up to the announced length, or to the end of the
// connection, since the server may keep a refused connection open.
std::optional<HttpAnswer> ReadAnswer(int fd) {
  std::string raw;
  char buffer[4096];
  size_t headEnd = std::string::npos;
  size_t wanted = std::string::npos;
  // Until the blank line is seen the loop goes on; once the length is known, e.g. headEnd 40 and
  // length 12, it stops when 56 bytes are in.
  while (headEnd == std::string::npos || raw.size() < headEnd + 4 + wanted) {
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    raw.append(buffer, static_cast<size_t>(got));
    if (headEnd == std::string::npos && (headEnd = raw.find("\r\n\r\n")) != std::string::npos) {
      wanted = ContentLength(std::string_view(raw).substr(0, headEnd));
    }
  }
  // A reply that is not HTTP/1.1, or whose head never ended, counts as no answer.
  if (!raw.starts_with("HTTP/1.1 ") || headEnd == std::string::npos) return std::nullopt;
  HttpAnswer answer;
  // atoi reads the status right after the 9-character "HTTP/1.1 " prefix.
  answer.status = std::atoi(raw.c_str() + 9);
  answer.body = raw.substr(headEnd + 4);
  return answer;
}

}  // namespace

std::string ServerProgram() {
  // The program's folder comes from COURTWISE_GAME_DIR, or else the current directory.
  const char* folder = std::getenv("COURTWISE_GAME_DIR");
  return std::string(folder ? folder : ".") + "/courtwise-server";
}

ServerProcess::~ServerProcess() {
  Stop(SIGTERM);
}

bool ServerProcess::Start(const std::string& databasePath, const std::vector<std::string>& extra) {
  int output[2];
  // O_CLOEXEC keeps both pipe ends out of the child; the dup2 file action gives the child a stdout
  // copy that does not carry the flag.
  if (pipe2(output, O_CLOEXEC) != 0) return false;
  // Port 0 lets the server pick a free port, which it reports in its first line.
  std::vector<std::string> args = {ServerProgram(), "--listen", "127.0.0.1:0", "--db",
                                   databasePath};
  args.insert(args.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  // argv points into the strings of args, so args must stay alive until posix_spawn returns.
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  const int spawned = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end is closed so that reading hits end of file once the child exits or
  // closes its stdout.
  close(output[1]);
  if (spawned != 0) {
    // Resetting pid_ makes Stop and the destructor do nothing for a spawn that failed.
    pid_ = -1;
    close(output[0]);
    return false;
  }
  const std::string line = ReadFirstLine(output[0]);
  close(output[0]);
  constexpr std::string_view kPrefix = "listening on 127.0.0.1:";
  if (!line.starts_with(kPrefix)) return false;
  port_ = std::atoi(line.c_str() + kPrefix.size());
  return port_ > 0;
}

int ServerProcess::Stop(int signal) {
  // Without a started child it sends nothing and returns -1, so a second Stop does nothing.
  if (pid_ <= 0) return -1;
  kill(pid_, signal);
  int status = 0;
  // Blocks until the child ends, which also reaps it; the raw status is returned for the WIFEXITED
  // family of macros.
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return status;
}

std::optional<HttpAnswer> HttpRequest(int port, std::string_view method, std::string_view target,
                                      const char* fromAddress, std::string_view extraHeaders) {
  const int fd = ConnectFrom(fromAddress, port);
  if (fd < 0) return std::nullopt;
  std::string request(method);
  request += " ";
  request += target;
  // Connection: close asks the server to end the connection after its answer, which ReadAnswer
  // also takes as the end of the body.
  request += " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
  // Each line in extraHeaders must end in its own CRLF, since only the closing blank line is added
  // after them.
  request += extraHeaders;
  request += "\r\n";
  // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE; a short send also
  // counts as failure.
  if (send(fd, request.data(), request.size(), MSG_NOSIGNAL) !=
      static_cast<ssize_t>(request.size())) {
    close(fd);
    return std::nullopt;
  }
  auto answer = ReadAnswer(fd);
  close(fd);
  return answer;
}
