// courtwise-server: the lobby and the top-ten list of Courtwise over HTTP.

#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "server/server_options.h"
#include "server/service.h"

namespace {

using namespace courtwise_server;

// Enough workers that a few idle keep-alive connections cannot hold up the
// game's short requests.
constexpr size_t kWorkerThreads = 16;
// Used below both for the read and write limits of a request and for how long an idle keep-alive
// connection is kept.
constexpr time_t kSocketTimeoutSeconds = 5;
// Every endpoint is a GET carrying its data in the query string, so the library refuses a body
// larger than this before any handler runs.
constexpr size_t kLargestBody = 1024;
constexpr size_t kKeepAliveRequests = 100;

// Pairs the monotonic clock, which the lobby's expiry and the rate limiter compare against, with
// whole wall-clock seconds since 1970, which are stored with each score.
RequestTime Now() {
  const auto wall = std::chrono::system_clock::now().time_since_epoch();
  return RequestTime{Clock::now(), std::chrono::duration_cast<std::chrono::seconds>(wall).count()};
}

// Every reply, success or refusal, passes through here, so all of them carry the same no-caching
// and no-sniffing headers and a policy that loads nothing.
void Answer(const Reply& reply, httplib::Response& res) {
  res.status = reply.status;
  res.set_header("Cache-Control", "no-store");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Content-Security-Policy", "default-src 'none'");
  res.set_content(reply.body, reply.contentType.c_str());
}

// A bare file name has an empty parent and needs no folder; create_directories leaves an existing
// folder alone without an error, so a later start also succeeds.
bool PrepareDatabaseFolder(const std::string& path) {
  const auto folder = std::filesystem::path(path).parent_path();
  if (folder.empty()) return true;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return !error;
}

std::string ShownAddress(const std::string& host, int port) {
  const bool ipv6 = host.find(':') != std::string::npos;
  return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// SIGINT and SIGTERM stop the server cleanly; they are blocked in every
// thread and taken by one waiting thread.
sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

int Run(const ServerOptions& options) {
  std::string error;
  auto store = ScoreStore::Open(options.databasePath, error);
  if (!store) {
    std::fprintf(stderr, "courtwise-server: cannot open %s: %s\n", options.databasePath.c_str(),
                 error.c_str());
    return 1;
  }
  ServiceOptions serviceOptions;
  serviceOptions.lobby.timeout = options.lobbyTimeout;
  serviceOptions.requestsPerSecond = options.requestsPerSecond;
  Service service(*store, serviceOptions);

  httplib::Server http;
  http.new_task_queue = [] { return new httplib::ThreadPool(kWorkerThreads); };
  // Head and body leave in separate writes; without this each short answer
  // would wait for the delayed acknowledgement of the first.
  http.set_tcp_nodelay(true);
  http.set_read_timeout(kSocketTimeoutSeconds);
  http.set_write_timeout(kSocketTimeoutSeconds);
  http.set_keep_alive_timeout(kSocketTimeoutSeconds);
  http.set_keep_alive_max_count(kKeepAliveRequests);
  http.set_payload_max_length(kLargestBody);
  // The pre-routing handler answers every request itself and reports it handled, so no route is
  // registered and the library's routing never runs.
  http.set_pre_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
    const std::string client =
        ClientAddress(req.remote_addr, req.get_header_value("X-Real-IP"), options.trustedProxy);
    Answer(service.Handle(req.method, req.target, client, Now()), res);
    return httplib::Server::HandlerResponse::Handled;
  });

  // Port 0 lets the system pick a free port, which bind_to_any_port returns; a failed bind to a
  // fixed port becomes -1, so both failures reach one message, which shows the port that was asked
  // for.
  int port = options.port;
  if (port == 0) {
    port = http.bind_to_any_port(options.host);
  } else if (!http.bind_to_port(options.host, port)) {
    port = -1;
  }
  if (port <= 0) {
    std::fprintf(stderr, "courtwise-server: cannot listen on %s\n",
                 ShownAddress(options.host, options.port).c_str());
    return 1;
  }
  // Flushed at once, so a process reading the output learns a chosen port while the server is
  // running.
  std::printf("listening on %s\n", ShownAddress(options.host, port).c_str());
  std::fflush(stdout);

  const sigset_t signals = StopSignals();
  // The signals were blocked in main before any thread existed, so every thread inherits the mask
  // and only this sigwait takes them; stopping the server makes listen_after_bind return.
  std::thread stopper([&] {
    int signal = 0;
    sigwait(&signals, &signal);
    http.stop();
  });
  http.listen_after_bind();
  // Wakes the stopper when the server ended on its own.
  pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  std::string error;
  auto options = ParseServerOptions(args, error);
  if (!options) {
    // Exit status 2 for a command-line mistake, 1 for a failure at start-up, 0 for help.
    std::fprintf(stderr, "courtwise-server: %s\n%s", error.c_str(), kUsage);
    return 2;
  }
  if (options->help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (options->databasePath.empty()) {
    // Only when --db was not given.
    options->databasePath = DefaultDatabasePath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
  }
  if (!PrepareDatabaseFolder(options->databasePath)) {
    std::fprintf(stderr, "courtwise-server: cannot create the folder of %s\n",
                 options->databasePath.c_str());
    return 1;
  }
  const sigset_t signals = StopSignals();
  // Must come before Run creates the stopper and the worker threads, since a new thread takes its
  // signal mask from the thread that creates it.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  return Run(*options);
}
