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
  bool own = false;  // the row of the player who asked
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

// The players per index of the whole leaderboard, held in memory by each
// process of the service: a rank is a sum over at most 100 blocks and 100
// indexes, and no request reads or writes a count row in the database.
// Not locked: its owner guards it.
class StandingTable {
 public:
  // One more (delta 1) or one fewer (-1) player at the index; indexes below 1
  // stand for "not on the leaderboard" and are ignored.
  void add(std::int64_t idx, std::int64_t delta);
  // A player who moved from one index to another (either may be 0: none).
  void move(std::int64_t from, std::int64_t to) {
    add(from, -1);
    add(to, 1);
  }
  void clear();
  std::int64_t players() const { return total_; }
  std::int64_t at(std::int64_t idx) const { return idx >= 1 && idx <= kMaxIndex ? counts_[static_cast<std::size_t>(idx)] : 0; }
  // Rank, players, lower and chart of a player at the index (no top ten).
  Standing standingAt(std::int64_t index) const;

 private:
  std::array<std::int64_t, kMaxIndex + 1> counts_{};
  std::array<std::int64_t, kBlocks> blocks_{};
  std::int64_t total_ = 0;
};

// The head of the leaderboard in its order (index down, then first day, then
// identity), a few more than the ten shown so that a player leaving the top
// ten does not leave it short. Read from the database, then kept by each
// change; a list that may now miss a player (one of its own left it while
// players beyond it exist) asks to be read again.
struct TopPlayer {
  std::int64_t id = 0;
  std::int64_t index = 0;
  std::int64_t firstDay = 0;
};
class TopList {
 public:
  static constexpr std::size_t kKept = 20;
  static constexpr std::size_t kShown = 10;
  // The head as read; fewer than kKept means every player there is.
  void set(std::vector<TopPlayer> players);
  // The player is now at this index (0: gone). False when the list may miss
  // a player now and must be read again.
  bool update(const TopPlayer& player);
  // The top ten as shown to a player, with the player's own row at its place
  // for the index just stored (0: none) and marked.
  std::vector<TopEntry> shownTo(std::int64_t id, std::int64_t index, std::int64_t firstDay) const;
  const std::vector<TopPlayer>& players() const { return players_; }

 private:
  std::vector<TopPlayer> players_;
  bool holdsAll_ = true;
};

}  // namespace quarn::site
