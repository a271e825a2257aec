/*
 * Turns address text into a counting key and counts requests per key and minute in a table of
 * fixed size. rateKey and sameAddress both go through parseAddress, so two spellings of one
 * address give the same result. allow hashes the text it gets without parsing it; the hash picks a
 * shard, whose lock covers both the search and the update.
 */
#include "site/core/rate_limiter.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>

namespace quarn::site {
namespace {

std::uint64_t hashOf(std::string_view s) {
  // FNV-1a, then mixed; 0 is kept for a free slot.
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h == 0 ? 1 : h;
}

}  // namespace

std::optional<std::array<unsigned char, 16>> parseAddress(std::string_view text) {
  if (text.size() > 45) return std::nullopt;
  const std::string s(text);
  std::array<unsigned char, 16> a{};
  unsigned char v4[4];
  if (inet_pton(AF_INET, s.c_str(), v4) == 1) {
    a[10] = a[11] = 0xff;
    std::memcpy(a.data() + 12, v4, 4);
    return a;
  }
  if (inet_pton(AF_INET6, s.c_str(), a.data()) == 1) return a;
  return std::nullopt;
}

bool sameAddress(std::string_view a, std::string_view b) {
  const auto x = parseAddress(a), y = parseAddress(b);
  // Two texts that are no address do not compare equal, even when they are identical.
  return x && y && *x == *y;
}

std::string rateKey(std::string_view address) {
  const auto a = parseAddress(address);
  if (!a) return std::string(address);
  static constexpr unsigned char kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  char buf[64];
  if (std::memcmp(a->data(), kMapped, 12) == 0) {
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", (*a)[12], (*a)[13], (*a)[14], (*a)[15]);
    return buf;
  }
  std::snprintf(buf, sizeof buf, "%02x%02x:%02x%02x:%02x%02x:%02x%02x::/64", (*a)[0], (*a)[1], (*a)[2], (*a)[3], (*a)[4],
                (*a)[5], (*a)[6], (*a)[7]);
  return buf;
}

// At least 128 slots (16 shards of 8), so a shard has 8 or more and the probes for one key never
// meet the same slot twice.
RateLimiter::RateLimiter(int limit, std::size_t slots) : limit_(limit), slots_(slots < kShards * kProbe ? kShards * kProbe : slots) {}

bool RateLimiter::allow(std::string_view address, std::int64_t minute) {
  if (limit_ <= 0) return true;
  const std::uint64_t key = hashOf(address);
  // Each shard owns a contiguous stretch of the table; probing stays inside it.
  const std::size_t perShard = slots_.size() / kShards;
  const std::size_t shard = key % kShards;
  const std::size_t base = shard * perShard;
  std::lock_guard lock(locks_[shard]);
  Slot* victim = nullptr;
  for (int p = 0; p < kProbe; ++p) {
    Slot& s = slots_[base + ((key / kShards) + p) % perShard];
    if (s.key == key) {
      if (s.minute != minute) {
        s.minute = minute;
        s.count = 0;
      }
      // A refused request is not counted, so count stops at limit_.
      if (s.count >= limit_) return false;
      ++s.count;
      return true;
    }
    // The search goes on past a free slot, because the key may sit further along. A free slot has
    // minute -1, so it is taken before one used at minute 0 or later.
    if (!victim || s.minute < victim->minute || (s.minute == victim->minute && s.count < victim->count)) victim = &s;
  }
  victim->key = key;
  victim->minute = minute;
  victim->count = 1;
  return true;
}

}  // namespace quarn::site
