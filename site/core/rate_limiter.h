// Requests a minute per client address, in a fixed table: its memory never
// grows, however many addresses it sees. An address that finds no free slot
// near its hash takes over the slot with the oldest or smallest count, so a
// flood of new addresses can at worst forget a counter, never grow the table.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarn::site {

// An IPv4 or IPv6 address as its 16 bytes (IPv4 as ::ffff:a.b.c.d), so that
// two spellings of one address compare equal; nothing when it is not one.
std::optional<std::array<unsigned char, 16>> parseAddress(std::string_view text);
bool sameAddress(std::string_view a, std::string_view b);
// The key a client is counted under: an IPv4 address itself, an IPv6
// address by its /64 (one subscriber's whole network, which hands out
// addresses from it freely). Text that is no address counts as itself.
std::string rateKey(std::string_view address);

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
