/*
 * Computes rank, chart and share from per-block totals, with single index rows used where a block
 * is too coarse.
 */
#include "site/core/standing.h"

namespace quarn::site {

int bucketOf(std::int64_t idx) {
  if (idx <= 4) return idx < 1 ? 0 : static_cast<int>(idx - 1);
  if (idx <= 9) return 4;
  if (idx <= 19) return 5;
  if (idx <= 49) return 6;
  if (idx <= 99) return 7;
  return 8;
}

int Standing::sharePercent() const {
  if (players <= 1) return 0;
  return static_cast<int>((lower * 100) / (players - 1));
}

Standing standingFrom(std::int64_t index, const std::vector<std::pair<std::int64_t, std::int64_t>>& counts,
                      const std::array<std::int64_t, kBlocks>& blocks) {
  Standing s;
  s.index = index;
  const int own = blockOf(index);
  std::int64_t above = 0, same = 0;
  for (int b = 0; b < kBlocks; ++b) {
    s.players += blocks[b];
    if (b > own) above += blocks[b];
    // Blocks from 1 up hold the indexes from 100, which all belong to the last bar. Rows of the
    // own block are therefore kept out of the chart below.
    if (b > 0) s.chart[kBuckets - 1] += blocks[b];
  }
  for (const auto& [idx, n] : counts) {
    if (idx < kBlockSize) s.chart[bucketOf(idx)] += n;
    // For index 250, blocks 3 and up are already counted as above; these rows add 251 to 299.
    if (blockOf(idx) == own) {
      if (idx > index) above += n;
      if (idx == index) same += n;
    }
  }
  s.rank = 1 + above;
  s.lower = s.players - above - same;
  if (s.lower < 0) s.lower = 0;
  return s;
}

void rankTop(std::vector<TopEntry>& top) {
  // Indexes 50, 50, 40 get the ranks 1, 1, 3.
  for (std::size_t i = 0; i < top.size(); ++i)
    top[i].rank = (i > 0 && top[i].index == top[i - 1].index) ? top[i - 1].rank : static_cast<std::int64_t>(i + 1);
}

std::string identityTail(const std::string& id) { return id.size() <= 3 ? id : id.substr(id.size() - 3); }

}  // namespace quarn::site
