/*
 * Serves HTTP over Boost.Asio and Beast with a pool of threads on one io_context. Each accepted
 * connection becomes a session on its own strand, which reads a request, calls the handler
 * synchronously, writes the answer and then waits for the next request or closes. A session is
 * kept alive by its pending operations, while the server holds only weak references to it for
 * stopping. listen has to succeed before run, which blocks until a signal starts the stop and all
 * workers have ended.
 */
#include "site/server.h"

#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace quarn::site {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// The path for the access log: no query, nothing unprintable, not too long.
std::string logPath(std::string_view target) {
  target = target.substr(0, target.find('?'));
  std::string out;
  for (char c : target.substr(0, 200)) {
    const auto u = static_cast<unsigned char>(c);
    // Spaces are escaped so that a path stays one field of the log line, and the backslash so that
    // an escape cannot be confused with the same characters in the request.
    if (u < 0x21 || u > 0x7e || c == '\\') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

// A socket listening on IPv6 may report an IPv4 peer as ::ffff:127.0.0.1. Unmapped, it compares
// equal to the plain address and its loopback test works.
asio::ip::address plain(asio::ip::address a) {
  if (a.is_v6() && a.to_v6().is_v4_mapped()) return asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6());
  return a;
}

// Called before the handler's own headers are set; set replaces a field of the same name, so the
// handler's value wins.
void securityHeaders(http::response<http::string_body>& res) {
  res.set("Content-Security-Policy",
          "default-src 'none'; style-src 'self'; img-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
  res.set("X-Content-Type-Options", "nosniff");
  res.set("Referrer-Policy", "no-referrer");
  res.set(http::field::server, "quarn-site");
}

}  // namespace

struct Server::Impl {
  Handler& handler;
  Metrics& metrics;
  ServerLimits limits;
  asio::io_context ioc;
  tcp::acceptor acceptor{ioc};
  asio::signal_set signals{ioc, SIGTERM, SIGINT};
  asio::steady_timer daily{ioc};
  std::thread watchdog;
  std::atomic<bool> stopping{false};
  // Sessions alive now. accept compares it with the connection limit, and the watchdog waits for
  // it to reach 0.
  std::atomic<int> open{0};
  std::string bound;

  struct Session;
  // Sessions end on any worker thread, each on its own strand, so the shared list needs a lock.
  std::mutex sessionsLock;
  std::list<std::weak_ptr<Session>> sessions;

  Impl(Handler& h, Metrics& m, ServerLimits l) : handler(h), metrics(m), limits(l) {}

  struct Session : std::enable_shared_from_this<Session> {
    Impl& server;
    beast::tcp_stream stream;
    beast::flat_buffer buffer;
    // A Beast parser reads one message only, so readRequest constructs a new one in place for each
    // request.
    std::optional<http::request_parser<http::empty_body>> parser;
    // A member because the asynchronous write reads from it after the function that started it has
    // returned.
    http::response<http::string_body> response;
    std::string peer;
    bool loopback = false;
    // True while a read is pending. It is used on the session's strand only and tells stop whether
    // cancelling would cut off an answer.
    bool reading = false;
    // The session's own place in the list, so the destructor can erase it without a search.
    std::list<std::weak_ptr<Session>>::iterator self;

    Session(Impl& s, tcp::socket socket) : server(s), stream(std::move(socket)), buffer(s.limits.headerBytes) {
      beast::error_code ec;
      // The peer may be gone already; then peer stays empty and loopback false.
      const auto ep = stream.socket().remote_endpoint(ec);
      if (!ec) {
        const auto a = plain(ep.address());
        peer = a.to_string();
        loopback = a.is_loopback();
      }
    }
    ~Session() {
      server.open.fetch_sub(1);
      std::lock_guard lock(server.sessionsLock);
      server.sessions.erase(self);
    }

    void start() { asio::dispatch(stream.get_executor(), [s = shared_from_this()] { s->readRequest(); }); }

    // Between two requests: wait for the first byte up to the idle time.
    void waitIdle() {
      // A client may send its next request before the last answer is out. Those bytes are already
      // in the buffer, and waiting for more could wait for nothing.
      if (buffer.size() > 0) return readRequest();
      reading = true;
      stream.expires_after(std::chrono::seconds(server.limits.idleSeconds));
      stream.async_read_some(buffer.prepare(512), [s = shared_from_this()](beast::error_code ec, std::size_t n) {
        s->reading = false;
        if (ec) return s->close();
        s->buffer.commit(n);
        s->readRequest();
      });
    }

    void readRequest() {
      if (server.stopping) return close();
      parser.emplace();
      parser->header_limit(static_cast<std::uint32_t>(server.limits.headerBytes));
      parser->body_limit(0);
      reading = true;
      // One deadline for the whole head: a client sending it byte by byte does not extend it.
      stream.expires_after(std::chrono::seconds(server.limits.headerSeconds));
      http::async_read(stream, buffer, *parser, [s = shared_from_this()](beast::error_code ec, std::size_t) {
        s->reading = false;
        s->onRead(ec);
      });
    }

    void onRead(beast::error_code ec) {
      // The client left, was too slow or was cut off by a stop, so there is nobody to answer.
      if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::operation_aborted ||
          ec == asio::error::connection_reset || ec == asio::error::eof)
        return close();
      if (ec) {
        // A request the parser refuses: too large a head, a body, bad syntax.
        const int status = ec == http::error::header_limit ? 431 : (ec == http::error::body_limit || ec == http::error::unexpected_body) ? 413 : 400;
        respondPlain(status);
        return;
      }
      const auto started = std::chrono::steady_clock::now();
      // The method, target and headers in r come from the parser's message, which stays in place
      // until the next readRequest replaces it.
      const auto& req = parser->get();
      HttpRequest r;
      r.method = req.method_string();
      r.target = req.target();
      r.accept = req[http::field::accept];
      r.peer = peer;
      r.peerLoopback = loopback;
      r.forwardedFor = req["X-Forwarded-For"];
      r.forwarded = req.find("X-Forwarded-For") != req.end() || req.find("X-Real-IP") != req.end() ||
                    req.find(http::field::forwarded) != req.end();
      // Runs on this worker, database work included. Meanwhile the thread serves no other
      // connection, which is why there are several.
      HttpResponse out = server.handler.handle(r);
      response = {};
      response.version(req.version());
      response.result(static_cast<unsigned>(out.status));
      securityHeaders(response);
      response.set(http::field::content_type, out.contentType);
      if (out.noStore) response.set(http::field::cache_control, "no-store");
      for (const auto& [k, v] : out.headers) response.set(k, v);
      response.keep_alive(req.keep_alive() && !server.stopping);
      const bool head = req.method() == http::verb::head;
      // Taken before the body is moved away, and kept for HEAD, whose answer states the length
      // without sending the body.
      const std::size_t length = out.body.size();
      if (!head) response.body() = std::move(out.body);
      response.content_length(length);
      if (head) response.body().clear();
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      server.metrics.record(out.route, out.status, seconds);
      std::fprintf(stderr, "%.*s %s %d %.2fms\n", static_cast<int>(r.method.size()), r.method.data(),
                   logPath(r.target).c_str(), out.status, seconds * 1000);
      write(head);
    }

    void respondPlain(int status) {
      response = {};
      response.version(11);
      response.result(static_cast<unsigned>(status));
      securityHeaders(response);
      response.set(http::field::content_type, "text/plain; charset=utf-8");
      response.body() = std::to_string(status) + "\n";
      response.prepare_payload();
      // After a refused request it is unknown where the next one would begin in the stream, so the
      // connection ends with this answer.
      response.keep_alive(false);
      server.metrics.record(Route::Other, status, 0);
      std::fprintf(stderr, "- - %d 0ms\n", status);
      write(false);
    }

    void write(bool head) {
      stream.expires_after(std::chrono::seconds(server.limits.writeSeconds));
      auto s = shared_from_this();
      // The captured pointer keeps the session, and with it the response, alive until the write
      // has finished.
      auto done = [s](beast::error_code ec, std::size_t) {
        if (ec || !s->response.keep_alive()) return s->close();
        s->waitIdle();
      };
      if (head) {
        // The head of the answer with the length a GET would have, no body.
        auto sr = std::make_shared<http::response_serializer<http::string_body>>(response);
        // The serializer has to outlive this function as well, so the completion handler holds it.
        http::async_write_header(stream, *sr, [sr, done](beast::error_code ec, std::size_t n) { done(ec, n); });
      } else {
        http::async_write(stream, response, done);
      }
    }

    void close() {
      beast::error_code ec;
      stream.socket().shutdown(tcp::socket::shutdown_both, ec);
      stream.socket().close(ec);
    }

    // A stop: a connection waiting for a request is closed now; one that is
    // answering closes after its answer.
    void stop() {
      // stop is called from another thread or strand, so the check is posted to the session's own.
      // The cancelled read completes with operation_aborted and closes the connection.
      asio::post(stream.get_executor(), [s = shared_from_this()] {
        if (s->reading) s->stream.cancel();
      });
    }
  };

  void accept() {
    // The strand keeps the handlers of one connection from running at the same time, so its
    // members need no lock.
    acceptor.async_accept(asio::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
      if (ec) {
        if (!stopping && acceptor.is_open()) accept();
        return;
      }
      // Over the limit the socket is closed without an answer. Accepting goes on, so new clients
      // get in once a session ends.
      if (open.load() >= limits.maxConnections || stopping) {
        beast::error_code ignored;
        socket.close(ignored);
      } else {
        open.fetch_add(1);
        auto s = std::make_shared<Session>(*this, std::move(socket));
        {
          // self has to be set before the session starts, because its destructor erases through
          // it.
          std::lock_guard lock(sessionsLock);
          s->self = sessions.insert(sessions.end(), s);
        }
        s->start();
      }
      accept();
    });
  }

  void stop() {
    // Only the first call does the work; a second one would assign over a running watchdog thread.
    if (stopping.exchange(true)) return;
    beast::error_code ec;
    acceptor.close(ec);
    daily.cancel();
    // The strong references are released only after the lock. If one were the last, the destructor
    // would take sessionsLock again and block on itself.
    std::vector<std::shared_ptr<Session>> live;
    {
      std::lock_guard lock(sessionsLock);
      for (auto& w : sessions)
        if (auto s = w.lock()) live.push_back(s);
    }
    for (auto& s : live) s->stop();
    // Answers still running get a grace time; then the workers stop anyway.
    watchdog = std::thread([this] {
      // Twenty polls of 50 ms make a second, so a grace time of 10 seconds is 200 polls. When no
      // session is left, the workers run out of work and end without ioc.stop.
      for (int k = 0; k < limits.graceSeconds * 20; ++k) {
        if (open.load() == 0) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      ioc.stop();
    });
  }
};

Server::Server(Handler& handler, Metrics& metrics, ServerLimits limits)
    : impl_(std::make_unique<Impl>(handler, metrics, limits)) {}

Server::~Server() = default;

// Returns an empty string on success, else the text for the user. Names are not resolved. Each
// step runs only if the one before worked, so ec holds the first error.
std::string Server::listen(const std::string& host, int port) {
  beast::error_code ec;
  const auto address = asio::ip::make_address(host, ec);
  if (ec) return "quarn-site: --listen needs an IP address: " + host;
  const tcp::endpoint ep(address, static_cast<unsigned short>(port));
  auto& a = impl_->acceptor;
  a.open(ep.protocol(), ec);
  if (!ec) a.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) a.bind(ep, ec);
  if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) return "quarn-site: cannot listen on " + host + ":" + std::to_string(port) + ": " + ec.message();
  // Asked from the socket, so port 0 shows the port the system chose. An IPv6 address gets
  // brackets, as in [::1]:8080, to set its colons apart from the port's.
  const auto local = a.local_endpoint();
  impl_->bound = (local.address().is_v6() ? "[" + local.address().to_string() + "]" : local.address().to_string()) + ":" +
                 std::to_string(local.port());
  return {};
}

std::string Server::address() const { return impl_->bound; }

void Server::run(int threads, std::function<void()> daily, std::function<void()> threadEnd) {
  Impl& i = *impl_;
  i.signals.async_wait([&i](beast::error_code ec, int) {
    if (!ec) i.stop();
  });
  // schedule calls itself through a reference to this local variable, which holds because run
  // joins every worker before it returns.
  std::function<void(std::chrono::seconds)> schedule = [&](std::chrono::seconds after) {
    i.daily.expires_after(after);
    i.daily.async_wait([&, daily](beast::error_code ec) {
      if (ec || i.stopping) return;
      // Runs on one of the workers. The next 24 hours count from its end, and the first run comes
      // 60 seconds after the start.
      if (daily) daily();
      schedule(std::chrono::hours(24));
    });
  };
  schedule(std::chrono::seconds(60));
  // The first accept is queued before the threads start.
  i.accept();
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&i, threadEnd] {
      i.ioc.run();
      // Called on the worker itself, since what it cleans up may belong to that thread, as the
      // store's connections do.
      if (threadEnd) threadEnd();
    });
  for (auto& t : pool) t.join();
  // Joined last: destroying a thread object that is still joinable would terminate the process.
  if (i.watchdog.joinable()) i.watchdog.join();
}

}  // namespace quarn::site
