// Requests by route and status and a latency histogram, written in the
// Prometheus text format. Routes and statuses are fixed lists, so the
// counters never grow.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

namespace quarn::site {

enum class Route { Stats, Privacy, Product, Updates, Stylesheet, Static, Health, Metrics, Other, Count };
const char* routeName(Route r);

class Metrics {
 public:
  void record(Route route, int status, double seconds);
  std::string text() const;

 private:
  static constexpr std::array<int, 12> kStatuses{200, 304, 400, 403, 404, 405, 413, 429, 431, 500, 503, 0};
  static constexpr std::array<double, 10> kBounds{0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.5, 2.5};
  static int statusSlot(int status);
  std::array<std::array<std::atomic<std::uint64_t>, kStatuses.size()>, static_cast<int>(Route::Count)> requests_{};
  std::array<std::atomic<std::uint64_t>, kBounds.size() + 1> buckets_{};
  std::atomic<std::uint64_t> micros_{0};
  std::atomic<std::uint64_t> count_{0};
};

}  // namespace quarn::site
