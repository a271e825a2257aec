// The HTTP side: Boost.Beast on Asio with a pool of I/O threads, strict
// parser limits, timeouts against slow clients, caps on open connections
// (in all and per address) and a graceful stop on SIGTERM. Requests that
// need the database run on threads of their own, so a slow database never
// holds up the pages that need none.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "site/core/handler.h"

namespace quarn::site {

struct ServerLimits {
  int headerSeconds = 5;      // the whole request line and headers
  int idleSeconds = 15;       // between two requests of a kept-alive connection
  int writeSeconds = 10;
  int maxConnections = 1024;
  int headerBytes = 8 * 1024;
  int graceSeconds = 10;      // a stop waits this long for running answers
  int perAddress = 64;        // open connections from one address
  std::string exempt;         // an address without the per-address bound (the trusted proxy)
  int databaseThreads = 8;    // threads that run the requests that need the database
  int databaseMs = 2000;      // a request that needs the database gets 503 after this
};

class Server {
 public:
  Server(Handler& handler, Metrics& metrics, ServerLimits limits = {});
  ~Server();
  // Binds and listens; an error line, or empty on success.
  std::string listen(const std::string& host, int port);
  std::string address() const;  // HOST:PORT actually bound
  // Runs the I/O and database threads until SIGTERM or SIGINT and every
  // running answer is written. daily runs once a minute after the start and
  // then once a day, on a database thread; threadEnd at each database
  // thread's end.
  void run(int threads, std::function<void()> daily, std::function<void()> threadEnd);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quarn::site
