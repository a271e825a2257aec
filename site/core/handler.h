// One request in, one answer out: routing, validation, the rate limit and the
// pages. The network side (site/server.*) parses HTTP and writes the answer
// with the security headers; this part has neither sockets nor Qt.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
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
  bool noStore = false;
  std::vector<std::pair<std::string, std::string>> headers;
  Route route = Route::Other;
};

struct StaticFile {
  std::string body;
  std::string contentType;
};

// The pictures and other files below /static/: read once at start from a
// folder, only names of letters, digits, '.', '-' and '_'.
std::map<std::string, StaticFile> loadStaticFiles(const std::string& dir, std::vector<Picture>& pictures);

class Handler {
 public:
  Handler(const Options& options, SiteText site, std::map<std::string, StaticFile> files, Store& store,
          RateLimiter& limiter, Metrics& metrics, std::function<std::int64_t()> nowSeconds);

  HttpResponse handle(const HttpRequest& request);

  // The client: the connection's address, or the last X-Forwarded-For entry
  // when the connection comes from the trusted proxy.
  std::string clientAddress(const HttpRequest& request) const;
  // A direct client on this machine; a request through the trusted proxy never is.
  bool directLoopback(const HttpRequest& request) const;

 private:
  HttpResponse stats(const HttpRequest& request, std::string_view query, bool json);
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
