// Requests a minute per client address, in a fixed table: its memory never
// grows, however many addresses it sees. An address that finds no free slot
// near its hash takes over the slot with the oldest or smallest count, so a
// flood of new addresses can at worst forget a counter, never grow the table.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <vector>

namespace quarn::site {

class RateLimiter {
 public:
  // limit: requests a minute per address; 0 lets everything through.
  explicit RateLimiter(int limit, std::size_t slots = 1 << 16);
  // Counts one request at the minute; false once the address is over its limit.
  bool allow(std::string_view address, std::int64_t minute);
  std::size_t memoryBytes() const { return slots_.size() * sizeof(Slot); }

 private:
  struct Slot {
    std::uint64_t key = 0;  // hash of the address, 0 = free
    std::int64_t minute = -1;
    std::int32_t count = 0;
  };
  static constexpr int kProbe = 8;
  static constexpr int kShards = 16;
  int limit_;
  std::vector<Slot> slots_;
  std::array<std::mutex, kShards> locks_;
};

}  // namespace quarn::site
