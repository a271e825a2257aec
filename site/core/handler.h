// One request in, one answer out: routing, validation, the rate limit and the
// pages. The network side (site/server.*) parses HTTP and writes the answer
// with the security headers; this part has neither sockets nor Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "site/core/metrics.h"
#include "site/core/options.h"
#include "site/core/pages.h"
#include "site/core/rate_limiter.h"
#include "site/core/store.h"

namespace quarn::site {

struct HttpRequest {
  std::string_view method;
  std::string_view target;
  std::string_view accept;
  std::string_view peer;           // the connection's address
  bool peerLoopback = false;
  std::string_view forwardedFor;   // X-Forwarded-For
  bool forwarded = false;          // any of X-Forwarded-For, X-Real-IP, Forwarded was sent
};

struct HttpResponse {
  int status = 200;
  std::string contentType;
  std::string body;
  // A static file's bytes, held once for every answer that sends them
  // (instead of body).
  std::shared_ptr<const std::string> shared;
  bool noStore = false;
  std::vector<std::pair<std::string, std::string>> headers;
  Route route = Route::Other;
};

struct StaticFile {
  std::shared_ptr<const std::string> body;
  std::string contentType;
};

// What a request still needs from the database once the network side has
// checked it: the network side runs it on a database thread, so that pages
// which need none never wait behind it.
struct DatabaseWork {
  Route route = Route::Stats;  // Stats or Health
  Lang lang = Lang::En;
  bool json = false;
  bool head = false;
  RankQuery query;
  std::int64_t now = 0;
};

// The first step of a request: either its answer, or the database work that
// gives it.
struct Answer {
  bool needsDatabase = false;
  HttpResponse response;
  DatabaseWork work;
};

// The pictures and other files below /static/: read once at start from a
// folder, only names of letters, digits, '.', '-' and '_'.
std::map<std::string, StaticFile> loadStaticFiles(const std::string& dir, std::vector<Picture>& pictures);

class Handler {
 public:
  Handler(const Options& options, SiteText site, std::map<std::string, StaticFile> files, Store& store,
          RateLimiter& limiter, Metrics& metrics, std::function<std::int64_t()> nowSeconds);

  // The whole request on the calling thread.
  HttpResponse handle(const HttpRequest& request);
  // The same in two steps: begin never waits for the database; finish does
  // (on a database thread); busy is the short 503 for work that could not
  // get its answer in time.
  Answer begin(const HttpRequest& request);
  HttpResponse finish(const DatabaseWork& work);
  HttpResponse busy(const DatabaseWork& work) const;

  // The client: the connection's address, or the last X-Forwarded-For entry
  // when the connection comes from the trusted proxy.
  std::string clientAddress(const HttpRequest& request) const;
  // A direct client on this machine; a request through the trusted proxy never is.
  bool directLoopback(const HttpRequest& request) const;

 private:
  Answer stats(const HttpRequest& request, std::string_view query, bool json);
  static std::string unavailableText(Lang lang);
  HttpResponse html(int status, Lang lang, std::string body) const;
  HttpResponse fault(int status, Lang lang, const std::string& message, bool json) const;

  Options options_;
  SiteText site_;
  std::map<std::string, StaticFile> files_;
  Store& store_;
  RateLimiter& limiter_;
  Metrics& metrics_;
  std::function<std::int64_t()> now_;
};

}  // namespace quarn::site
