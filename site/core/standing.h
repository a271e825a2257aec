// What a rank answer shows, computed from the counts of players per index.
// The counts come in two levels: one row per index and one per block of 100
// indexes, so a rank needs at most 100 block rows and 200 index rows however
// many players there are.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quarn::site {

// Indexes above this are stored and ranked as it, and shown as "9999+".
inline constexpr std::int64_t kMaxIndex = 9999;
inline constexpr int kBlockSize = 100;
inline constexpr int kBlocks = 100;  // 0..99 cover the indexes 1..9999
inline int blockOf(std::int64_t idx) { return static_cast<int>(idx / kBlockSize); }
inline std::int64_t storedIndex(std::int64_t idx) { return idx > kMaxIndex ? kMaxIndex : idx; }

// The chart's bars: 1, 2, 3, 4, 5-9, 10-19, 20-49, 50-99, 100+.
inline constexpr int kBuckets = 9;
inline constexpr std::array<const char*, kBuckets> kBucketNames{"1", "2", "3", "4", "5-9", "10-19", "20-49", "50-99", "100+"};
int bucketOf(std::int64_t idx);

struct TopEntry {
  std::int64_t rank = 0;
  std::int64_t index = 0;
  std::string tail;  // the last three digits of the identity
};

struct Standing {
  std::int64_t rank = 0;     // 1 + players with a higher index
  std::int64_t players = 0;  // N
  std::int64_t index = 0;    // stored index (at most 9999)
  std::int64_t lower = 0;    // players with a lower index
  std::array<std::int64_t, kBuckets> chart{};
  std::vector<TopEntry> top;
  // The share of players with a lower index, lower / (N - 1); none when N = 1.
  bool hasShare() const { return players > 1; }
  double share() const { return players > 1 ? static_cast<double>(lower) / static_cast<double>(players - 1) : 0; }
  int sharePercent() const;  // rounded down
};

// counts: (index, players) for every index below 100 and every index of the
// player's own block; blocks: players per block.
Standing standingFrom(std::int64_t index, const std::vector<std::pair<std::int64_t, std::int64_t>>& counts,
                      const std::array<std::int64_t, kBlocks>& blocks);

// Ranks of the top ten from their indexes in order (highest first): equal
// indexes share the rank of the first of them.
void rankTop(std::vector<TopEntry>& top);

std::string identityTail(const std::string& id);

}  // namespace quarn::site
