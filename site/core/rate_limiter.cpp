/*
 * Limits requests by hashing the address to one shard and searching a few slots there under that
 * shard's lock, so addresses in different shards do not block each other.
 */
#include "site/core/rate_limiter.h"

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

// At least 16 * 8 = 128 slots, so that the 8 probes within a shard reach different slots.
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
    // The remainder chose the shard, so the quotient chooses the position inside it.
    Slot& s = slots_[base + ((key / kShards) + p) % perShard];
    if (s.key == key) {
      if (s.minute != minute) {
        s.minute = minute;
        s.count = 0;
      }
      if (s.count >= limit_) return false;
      ++s.count;
      return true;
    }
    // Free slots have minute -1 and therefore lose to any used slot with a real minute, so they
    // are taken first.
    if (!victim || s.minute < victim->minute || (s.minute == victim->minute && s.count < victim->count)) victim = &s;
  }
  victim->key = key;
  victim->minute = minute;
  victim->count = 1;
  return true;
}

}  // namespace quarn::site
