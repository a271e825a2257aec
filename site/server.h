// The HTTP side: Boost.Beast on Asio with a pool of worker threads, strict
// parser limits, timeouts against slow clients, a cap on open connections
// and a graceful stop on SIGTERM.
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
};

class Server {
 public:
  Server(Handler& handler, Metrics& metrics, ServerLimits limits = {});
  ~Server();
  // Binds and listens; an error line, or empty on success.
  std::string listen(const std::string& host, int port);
  std::string address() const;  // HOST:PORT actually bound
  // Runs the worker threads until SIGTERM or SIGINT and every running answer
  // is written. daily runs once a minute after the start and then once a day.
  void run(int threads, std::function<void()> daily, std::function<void()> threadEnd);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace quarn::site
