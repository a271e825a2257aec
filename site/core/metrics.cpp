/*
 * Counts answered requests and writes the totals as Prometheus text. record() adds one request to
 * four sets of atomic counters, and text() reads them without a lock, so a text taken while a
 * request is being recorded may already hold some of its counts and not others. The request
 * counters are indexed by route and by statusSlot(), so the route passed in must be below
 * Route::Count.
 */
#include "site/core/metrics.h"

#include <cstdio>

namespace quarn::site {

const char* routeName(Route r) {
  switch (r) {
    case Route::Stats: return "stats";
    case Route::Privacy: return "privacy";
    case Route::Product: return "product";
    case Route::Updates: return "updates";
    case Route::Stylesheet: return "stylesheet";
    case Route::Static: return "static";
    case Route::Health: return "healthz";
    case Route::Metrics: return "metrics";
    case Route::Other: case Route::Count: break;
  }
  return "other";
}

int Metrics::statusSlot(int status) {
  // The last entry, 0, stands for the statuses not listed and is not compared: 503 gives slot 10,
  // 418 gives 11.
  for (std::size_t i = 0; i + 1 < kStatuses.size(); ++i)
    if (kStatuses[i] == status) return static_cast<int>(i);
  return static_cast<int>(kStatuses.size() - 1);  // any other status
}

void Metrics::record(Route route, int status, double seconds) {
  requests_[static_cast<int>(route)][statusSlot(status)].fetch_add(1, std::memory_order_relaxed);
  // The first bound not below the time wins: 0.003 s goes to index 3, whose bound is 0.005. Above
  // 2.5 s b ends at 10, the extra bucket.
  std::size_t b = 0;
  while (b < kBounds.size() && seconds > kBounds[b]) ++b;
  buckets_[b].fetch_add(1, std::memory_order_relaxed);
  micros_.fetch_add(static_cast<std::uint64_t>(seconds * 1e6), std::memory_order_relaxed);
  count_.fetch_add(1, std::memory_order_relaxed);
}

std::string Metrics::text() const {
  std::string s =
      "# HELP quarn_site_requests_total Requests answered, by route and status.\n"
      "# TYPE quarn_site_requests_total counter\n";
  char line[160];
  for (int r = 0; r < static_cast<int>(Route::Count); ++r)
    for (std::size_t i = 0; i < kStatuses.size(); ++i) {
      const auto n = requests_[r][i].load(std::memory_order_relaxed);
      if (n == 0) continue;
      const std::string status = kStatuses[i] ? std::to_string(kStatuses[i]) : "other";
      std::snprintf(line, sizeof line, "quarn_site_requests_total{route=\"%s\",status=\"%s\"} %llu\n",
                    routeName(static_cast<Route>(r)), status.c_str(), static_cast<unsigned long long>(n));
      s += line;
    }
  s += "# HELP quarn_site_request_duration_seconds Time from a complete request to its answer.\n"
       "# TYPE quarn_site_request_duration_seconds histogram\n";
  // record() fills one bucket per request, but "le" counts everything up to its bound: buckets of
  // 2, 0 and 3 are written as 2, 2 and 5.
  std::uint64_t cumulative = 0;
  for (std::size_t b = 0; b <= kBounds.size(); ++b) {
    cumulative += buckets_[b].load(std::memory_order_relaxed);
    if (b < kBounds.size())
      std::snprintf(line, sizeof line, "quarn_site_request_duration_seconds_bucket{le=\"%g\"} %llu\n", kBounds[b],
                    static_cast<unsigned long long>(cumulative));
    else
      std::snprintf(line, sizeof line, "quarn_site_request_duration_seconds_bucket{le=\"+Inf\"} %llu\n",
                    static_cast<unsigned long long>(cumulative));
    s += line;
  }
  std::snprintf(line, sizeof line, "quarn_site_request_duration_seconds_sum %.6f\nquarn_site_request_duration_seconds_count %llu\n",
                static_cast<double>(micros_.load()) / 1e6, static_cast<unsigned long long>(count_.load()));
  s += line;
  return s;
}

}  // namespace quarn::site
