#include "site/server.h"

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/http/span_body.hpp>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

namespace quarn::site {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// The path for the access log: it ends at the first character that starts a
// query or an escape ('?', '%', '&', '=', ';'), so an identity sent in an
// odd spelling (%3Fid=...) never reaches the log; nothing unprintable, not
// too long. A path cut short other than at its query ends in "...".
std::string logPath(std::string_view target) {
  const auto end = target.find_first_of("?%&=;");
  const bool cut = (end != std::string_view::npos && target[end] != '?') || std::min(end, target.size()) > 200;
  target = target.substr(0, std::min<std::size_t>(end, 200));
  std::string out;
  for (char c : target) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x21 || u > 0x7e || c == '\\') {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  if (cut) out += "...";
  return out;
}

// A socket listening on IPv6 may report an IPv4 peer as ::ffff:127.0.0.1. Unmapped, it compares
// equal to the plain address and its loopback test works.
asio::ip::address plain(asio::ip::address a) {
  if (a.is_v6() && a.to_v6().is_v4_mapped()) return asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6());
  return a;
}

constexpr const char* kCsp =
    "default-src 'none'; style-src 'self'; img-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

template <class Message>
void securityHeaders(Message& res) {
  res.set("Content-Security-Policy", kCsp);
  res.set("X-Content-Type-Options", "nosniff");
  res.set("Referrer-Policy", "no-referrer");
  res.set(http::field::server, "quarn-site");
}

// The answer to a connection over the bounds: written at once, without
// reading the request.
const std::string& refusedAnswer() {
  static const std::string text = [] {
    const std::string body = "Too many connections. Please try again in a moment.\n";
    return "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nRetry-After: 5\r\nConnection: close\r\nCache-Control: no-store\r\n" +
           "Content-Security-Policy: " + kCsp + "\r\nX-Content-Type-Options: nosniff\r\nReferrer-Policy: no-referrer\r\n" +
           "Server: quarn-site\r\n\r\n" + body;
  }();
  return text;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The threads that run what needs the database, each with its own database
// connection. The queue is bounded: what does not fit is answered 503 at
// once rather than waited for.
class DatabasePool {
 public:
  void start(int threads, std::size_t queueLimit, std::function<void()> threadEnd) {
    limit_ = queueLimit;
    for (int t = 0; t < threads; ++t)
      threads_.emplace_back([this, threadEnd] {
        for (;;) {
          std::function<void()> job;
          {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_) break;
            job = std::move(queue_.front());
            queue_.pop_front();
          }
          job();
        }
        if (threadEnd) threadEnd();
      });
  }
  // False when the queue is full or the pool stops; bounded says whether the
  // queue's bound applies.
  bool post(std::function<void()> job, bool bounded = true) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_ || (bounded && queue_.size() >= limit_)) return false;
      queue_.push_back(std::move(job));
    }
    ready_.notify_one();
    return true;
  }
  // Jobs not started are dropped (their requests are answered by their
  // deadline); running ones end first.
  void stop() {
    std::deque<std::function<void()>> dropped;
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      dropped.swap(queue_);
    }
    ready_.notify_all();
    for (auto& t : threads_)
      if (t.joinable()) t.join();
    threads_.clear();
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  std::size_t limit_ = 0;
  bool stopping_ = false;
};

}  // namespace

struct Server::Impl {
  Handler& handler;
  Metrics& metrics;
  ServerLimits limits;
  std::optional<asio::ip::address> exempt;

  struct Session;
  struct Refusal;
  // What the sessions touch when they end. Declared before the io_context so
  // that it outlives the sessions the io_context's handlers still hold when
  // it is destroyed.
  std::atomic<bool> stopping{false};
  std::atomic<int> open{0};
  std::atomic<int> refusing{0};
  std::mutex sessionsLock;
  std::list<std::weak_ptr<Session>> sessions;
  std::unordered_map<std::string, int> perAddress;  // under sessionsLock
  DatabasePool pool;

  asio::io_context ioc;
  tcp::acceptor acceptor{ioc};
  asio::signal_set signals{ioc, SIGTERM, SIGINT};
  asio::steady_timer daily{ioc};
  asio::steady_timer acceptPause{ioc};
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::thread watchdog;
  std::string bound;

  Impl(Handler& h, Metrics& m, ServerLimits l) : handler(h), metrics(m), limits(std::move(l)) {
    beast::error_code ec;
    if (!limits.exempt.empty()) {
      const auto a = asio::ip::make_address(limits.exempt, ec);
      if (!ec) exempt = plain(a);
    }
  }
  ~Impl() {
    pool.stop();
    if (watchdog.joinable()) watchdog.join();
  }

  // A database request's copy of what it needs, so that the connection may
  // go on (or end) while a late answer is still being made.
  struct Job {
    DatabaseWork work;
    std::atomic<bool> abandoned{false};
  };

  struct Session : std::enable_shared_from_this<Session> {
    using Response = http::response<http::span_body<const char>>;
    Impl& server;
    beast::tcp_stream stream;
    beast::flat_buffer buffer;
    std::optional<http::request_parser<http::empty_body>> parser;
    Response response;
    std::string ownedBody;                         // the answer's bytes, or
    std::shared_ptr<const std::string> sharedBody;  // a static file's, held once
    std::string peer;      // the address as text, the key of the per-address count
    bool counted = false;  // counted per address
    bool loopback = false;
    bool reading = false;
    bool waiting = false;  // for the database
    asio::steady_timer deadline;
    // The request being answered.
    unsigned version = 11;
    bool keepAlive = false;
    bool head = false;
    std::string method, target;
    Clock::time_point started;
    // The session's own place in the list, so the destructor can erase it without a search.
    std::list<std::weak_ptr<Session>>::iterator self;

    Session(Impl& s, tcp::socket socket, std::string address, bool isLoopback, bool isCounted)
        : server(s), stream(std::move(socket)), buffer(s.limits.headerBytes), peer(std::move(address)),
          counted(isCounted), loopback(isLoopback), deadline(stream.get_executor()) {}
    ~Session() {
      server.open.fetch_sub(1);
      std::lock_guard lock(server.sessionsLock);
      server.sessions.erase(self);
      if (counted) {
        const auto it = server.perAddress.find(peer);
        if (it != server.perAddress.end() && --it->second <= 0) server.perAddress.erase(it);
      }
    }

    void start() { asio::dispatch(stream.get_executor(), [s = shared_from_this()] { s->readRequest(); }); }

    // Between two requests: wait for the first byte up to the idle time.
    void waitIdle() {
      if (buffer.size() > 0) return readRequest();
      if (server.stopping) return close();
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
      stream.expires_after(std::chrono::seconds(server.limits.headerSeconds));
      http::async_read_header(stream, buffer, *parser, [s = shared_from_this()](beast::error_code ec, std::size_t) {
        s->reading = false;
        s->onHeader(ec);
      });
    }

    // The framing rules of HTTP/1.1 for a request that has no body: a
    // transfer coding other than exactly "chunked" is not implemented, one on
    // HTTP/1.0 is faulty framing, HTTP/1.1 needs exactly one Host; a body of
    // any length is too large. 0 when the request may be answered.
    int framingFault() const {
      const auto& req = parser->get();
      std::size_t hosts = 0, codings = 0;
      std::string_view coding;
      for (const auto& f : req) {
        if (f.name() == http::field::host) ++hosts;
        if (f.name() == http::field::transfer_encoding) {
          ++codings;
          coding = f.value();
        }
      }
      if (codings > 0 && req.version() < 11) return 400;
      if (codings > 0 && (codings > 1 || !beast::iequals(trimmed(coding), "chunked"))) return 501;
      if (req.version() >= 11 ? hosts != 1 : hosts > 1) return 400;
      if (!parser->is_done()) return 413;
      return 0;
    }

    void onHeader(beast::error_code ec) {
      if (ec == http::error::end_of_stream || ec == beast::error::timeout || ec == asio::error::operation_aborted ||
          ec == asio::error::connection_reset || ec == asio::error::eof)
        return close();
      if (ec) {
        // A request the parser refuses: too large a head, a body, bad syntax.
        const bool body = ec == http::error::body_limit || ec == http::error::unexpected_body;
        return respondPlain(ec == http::error::header_limit ? 431 : body ? 413 : 400);
      }
      if (const int status = framingFault()) return respondPlain(status);
      started = Clock::now();
      const auto& req = parser->get();
      version = req.version();
      keepAlive = req.keep_alive();
      head = req.method() == http::verb::head;
      method = std::string(req.method_string());
      target = std::string(req.target());
      HttpRequest r;
      r.method = method;
      r.target = target;
      r.accept = req[http::field::accept];
      r.peer = peer;
      r.peerLoopback = loopback;
      r.forwardedFor = req["X-Forwarded-For"];
      r.forwarded = req.find("X-Forwarded-For") != req.end() || req.find("X-Real-IP") != req.end() ||
                    req.find(http::field::forwarded) != req.end();
      Answer a = server.handler.begin(r);
      if (!a.needsDatabase) return answer(std::move(a.response));
      ask(std::move(a.work));
    }

    // The request goes to a database thread; its answer comes back to this
    // connection's strand. Whichever comes first answers: the database's
    // answer, or the short 503 at the deadline.
    void ask(DatabaseWork w) {
      auto job = std::make_shared<Job>();
      job->work = std::move(w);
      waiting = true;
      auto s = shared_from_this();
      deadline.expires_after(std::chrono::milliseconds(server.limits.databaseMs));
      deadline.async_wait([s, job](beast::error_code ec) {
        if (ec || !s->waiting) return;
        job->abandoned = true;
        s->waiting = false;
        s->answer(s->server.handler.busy(job->work));
      });
      const bool queued = server.pool.post([s, job] {
        if (job->abandoned) return;
        HttpResponse out = s->server.handler.finish(job->work);
        asio::post(s->stream.get_executor(), [s, out = std::move(out)]() mutable {
          if (!s->waiting) return;
          s->waiting = false;
          s->deadline.cancel();
          s->answer(std::move(out));
        });
      });
      if (!queued) {
        waiting = false;
        deadline.cancel();
        answer(server.handler.busy(job->work));
      }
    }

    void answer(HttpResponse out) {
      response = {};
      response.version(version);
      response.result(static_cast<unsigned>(out.status));
      securityHeaders(response);
      response.set(http::field::content_type, out.contentType);
      if (out.noStore) response.set(http::field::cache_control, "no-store");
      for (const auto& [k, v] : out.headers) response.set(k, v);
      response.keep_alive(keepAlive && !server.stopping);
      if (out.shared) {
        sharedBody = std::move(out.shared);
        ownedBody.clear();
        response.body() = {sharedBody->data(), sharedBody->size()};
      } else {
        sharedBody.reset();
        ownedBody = std::move(out.body);
        response.body() = {ownedBody.data(), ownedBody.size()};
      }
      response.content_length(response.body().size());
      const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
      server.metrics.record(out.route, out.status, seconds);
      std::fprintf(stderr, "%s %s %d %.2fms\n", method.c_str(), logPath(target).c_str(), out.status, seconds * 1000);
      write(head);
    }

    void respondPlain(int status) {
      response = {};
      response.version(11);
      response.result(static_cast<unsigned>(status));
      securityHeaders(response);
      response.set(http::field::content_type, "text/plain; charset=utf-8");
      sharedBody.reset();
      ownedBody = std::to_string(status) + "\n";
      response.body() = {ownedBody.data(), ownedBody.size()};
      response.content_length(ownedBody.size());
      response.keep_alive(false);
      server.metrics.record(Route::Other, status, 0);
      std::fprintf(stderr, "- - %d 0ms\n", status);
      write(false);
    }

    void write(bool headOnly) {
      stream.expires_after(std::chrono::seconds(server.limits.writeSeconds));
      auto s = shared_from_this();
      auto done = [s](beast::error_code ec, std::size_t) {
        if (ec || !s->response.keep_alive()) return s->close();
        s->waitIdle();
      };
      if (headOnly) {
        // The head of the answer with the length a GET would have, no body.
        auto sr = std::make_shared<http::response_serializer<http::span_body<const char>>>(response);
        http::async_write_header(stream, *sr, [sr, done](beast::error_code ec, std::size_t n) { done(ec, n); });
      } else {
        // The bytes go from the one copy straight to the socket: a slow
        // reader holds no more than its socket buffer.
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
      asio::post(stream.get_executor(), [s = shared_from_this()] {
        if (s->reading) s->stream.cancel();
      });
    }
    // The grace is over: whatever it is doing, the connection ends.
    void end() {
      asio::post(stream.get_executor(), [s = shared_from_this()] { s->close(); });
    }
  };

  // A connection over the bounds: it gets the short 503, then its request is
  // read and dropped for up to a second, so that closing does not reset the
  // connection before the client has read the answer.
  struct Refusal : std::enable_shared_from_this<Refusal> {
    Impl& server;
    beast::tcp_stream stream;
    std::array<char, 1024> sink{};
    Refusal(Impl& s, tcp::socket socket) : server(s), stream(std::move(socket)) { server.refusing.fetch_add(1); }
    ~Refusal() { server.refusing.fetch_sub(1); }
    void start() {
      stream.expires_after(std::chrono::seconds(1));
      asio::async_write(stream, asio::buffer(refusedAnswer()), [r = shared_from_this()](beast::error_code ec, std::size_t) {
        if (ec) return r->close();
        beast::error_code ignored;
        r->stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        r->drain();
      });
    }
    void drain() {
      stream.async_read_some(asio::buffer(sink), [r = shared_from_this()](beast::error_code ec, std::size_t) {
        if (ec) return r->close();
        r->drain();
      });
    }
    void close() {
      beast::error_code ec;
      stream.socket().close(ec);
    }
  };

  void refuse(tcp::socket socket) {
    metrics.record(Route::Other, 503, 0);
    // Refusals are bounded too: past that, a connection is only closed.
    if (refusing.load() >= 256) {
      beast::error_code ignored;
      socket.close(ignored);
      return;
    }
    std::make_shared<Refusal>(*this, std::move(socket))->start();
  }

  void accept() {
    acceptor.async_accept(asio::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
      if (stopping || !acceptor.is_open()) return;
      if (ec) {
        // Out of descriptors or memory: the connection waits in the backlog
        // while the running answers give some back, instead of the loop
        // asking again at once.
        if (ec == asio::error::no_descriptors || ec.value() == ENFILE || ec == asio::error::no_buffer_space ||
            ec == asio::error::no_memory) {
          acceptPause.expires_after(std::chrono::milliseconds(50));
          acceptPause.async_wait([this](beast::error_code e) {
            if (!e && !stopping) accept();
          });
          return;
        }
        return accept();
      }
      admit(std::move(socket));
      accept();
    });
  }

  void admit(tcp::socket socket) {
    beast::error_code ec;
    const auto ep = socket.remote_endpoint(ec);
    if (ec) {
      socket.close(ec);
      return;
    }
    const auto address = plain(ep.address());
    const std::string peer = address.to_string();
    const bool bounded = !(exempt && *exempt == address);
    std::shared_ptr<Session> s;
    {
      std::lock_guard lock(sessionsLock);
      int& mine = perAddress[peer];
      if (open.load() >= limits.maxConnections || (bounded && mine >= limits.perAddress)) {
        if (mine == 0) perAddress.erase(peer);
      } else {
        if (bounded) ++mine;
        else if (mine == 0) perAddress.erase(peer);
        open.fetch_add(1);
        s = std::make_shared<Session>(*this, std::move(socket), peer, address.is_loopback(), bounded);
        s->self = sessions.insert(sessions.end(), s);
      }
    }
    if (!s) return refuse(std::move(socket));
    s->start();
  }

  std::vector<std::shared_ptr<Session>> live() {
    std::vector<std::shared_ptr<Session>> out;
    std::lock_guard lock(sessionsLock);
    for (auto& w : sessions)
      if (auto s = w.lock()) out.push_back(s);
    return out;
  }

  void stop() {
    if (stopping.exchange(true)) return;
    beast::error_code ec;
    acceptor.close(ec);
    acceptPause.cancel();
    daily.cancel();
    for (auto& s : live()) s->stop();
    // Answers still running get a grace time (one waiting for the database
    // is answered by its deadline, well within it); then the connections
    // end anyway.
    watchdog = std::thread([this] {
      const auto end = Clock::now() + std::chrono::seconds(limits.graceSeconds);
      while (open.load() > 0 && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (open.load() > 0) {
        for (auto& s : live()) s->end();
        const auto last = Clock::now() + std::chrono::seconds(1);
        while (open.load() > 0 && Clock::now() < last) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      pool.stop();
      work.reset();
      if (open.load() > 0) ioc.stop();
    });
  }
};

Server::Server(Handler& handler, Metrics& metrics, ServerLimits limits)
    : impl_(std::make_unique<Impl>(handler, metrics, std::move(limits))) {}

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
  const int dbThreads = std::max(1, i.limits.databaseThreads);
  i.pool.start(dbThreads, static_cast<std::size_t>(dbThreads) * 64, threadEnd);
  i.work.emplace(i.ioc.get_executor());
  i.signals.async_wait([&i](beast::error_code ec, int) {
    if (!ec) i.stop();
  });
  std::function<void(std::chrono::seconds)> schedule = [&](std::chrono::seconds after) {
    i.daily.expires_after(after);
    i.daily.async_wait([&, daily](beast::error_code ec) {
      if (ec || i.stopping) return;
      if (daily) i.pool.post(daily, false);
      schedule(std::chrono::hours(24));
    });
  };
  schedule(std::chrono::seconds(60));
  i.accept();
  std::vector<std::thread> io;
  for (int t = 0; t < threads; ++t) io.emplace_back([&i] { i.ioc.run(); });
  for (auto& t : io) t.join();
  if (i.watchdog.joinable()) i.watchdog.join();
  i.pool.stop();
}

}  // namespace quarn::site
