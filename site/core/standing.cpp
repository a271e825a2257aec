/*
 * Computes ranks, shares and chart bars from counts of players, and keeps the head of the
 * leaderboard sorted. standingFrom works on rows handed to it, StandingTable on counts of its own;
 * both add the whole blocks above the player's block, then the single indexes inside it. In
 * TopList, set fills the head and update changes it; after update returns false, set must be
 * called with a fresh head.
 */
#include "site/core/standing.h"

#include <algorithm>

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
  // Multiplying first keeps the fraction that whole-number division would drop: 2 lower among 4
  // players is 200 / 3 = 66.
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
    // The bar for 100 and up comes from the blocks, since counts has rows above 99 only for the
    // player's own block; adding those rows too would count them twice.
    if (b > 0) s.chart[kBuckets - 1] += blocks[b];
  }
  for (const auto& [idx, n] : counts) {
    if (idx < kBlockSize) s.chart[bucketOf(idx)] += n;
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

// Looks only at the row before, so the rows must already be sorted: indexes 9, 7, 7, 5 get ranks
// 1, 2, 2, 4.
void rankTop(std::vector<TopEntry>& top) {
  for (std::size_t i = 0; i < top.size(); ++i)
    top[i].rank = (i > 0 && top[i].index == top[i - 1].index) ? top[i - 1].rank : static_cast<std::int64_t>(i + 1);
}

std::string identityTail(const std::string& id) { return id.size() <= 3 ? id : id.substr(id.size() - 3); }

void StandingTable::add(std::int64_t idx, std::int64_t delta) {
  if (idx < 1) return;
  idx = storedIndex(idx);
  // The three sums must change together, as standingAt subtracts one from another. An index of
  // 12000 is counted at 9999, in block 99.
  counts_[static_cast<std::size_t>(idx)] += delta;
  blocks_[static_cast<std::size_t>(blockOf(idx))] += delta;
  total_ += delta;
}

void StandingTable::clear() {
  counts_.fill(0);
  blocks_.fill(0);
  total_ = 0;
}

Standing StandingTable::standingAt(std::int64_t index) const {
  Standing s;
  s.index = storedIndex(index);
  s.players = total_;
  const int own = blockOf(s.index);
  std::int64_t above = 0;
  // For index 250 this adds blocks 3 to 99, and the next loop adds indexes 251 to 299.
  for (int b = own + 1; b < kBlocks; ++b) above += blocks_[static_cast<std::size_t>(b)];
  const std::int64_t end = std::min<std::int64_t>((own + 1) * kBlockSize, kMaxIndex + 1);
  for (std::int64_t i = s.index + 1; i < end; ++i) above += counts_[static_cast<std::size_t>(i)];
  const std::int64_t same = s.index >= 1 ? counts_[static_cast<std::size_t>(s.index)] : 0;
  for (std::int64_t i = 1; i < kBlockSize; ++i) s.chart[static_cast<std::size_t>(bucketOf(i))] += counts_[static_cast<std::size_t>(i)];
  s.chart[kBuckets - 1] = total_ - blocks_[0];
  s.rank = 1 + above;
  s.lower = std::max<std::int64_t>(0, total_ - above - same);
  return s;
}

namespace {
// The leaderboard's order: index down, then the earlier first day, then the
// smaller identity.
bool ahead(const TopPlayer& a, const TopPlayer& b) {
  if (a.index != b.index) return a.index > b.index;
  if (a.firstDay != b.firstDay) return a.firstDay < b.firstDay;
  return a.id < b.id;
}
}  // namespace

void TopList::set(std::vector<TopPlayer> players) {
  std::sort(players.begin(), players.end(), ahead);
  // Taken before the cut: a full 20 rows may have more players behind them, so only a shorter list
  // proves that it holds everyone.
  holdsAll_ = players.size() < kKept;
  if (players.size() > kKept) players.resize(kKept);
  players_ = std::move(players);
}

bool TopList::update(const TopPlayer& player) {
  const auto at = std::find_if(players_.begin(), players_.end(), [&](const TopPlayer& p) { return p.id == player.id; });
  const bool was = at != players_.end();
  if (was) players_.erase(at);
  bool inserted = false;
  // While players beyond the list may exist, one who is not ahead of the last row cannot be
  // placed, as some of them may come first.
  if (player.index >= 1 && (holdsAll_ || (!players_.empty() && ahead(player, players_.back())))) {
    players_.insert(std::upper_bound(players_.begin(), players_.end(), player, ahead), player);
    inserted = true;
  }
  if (players_.size() > kKept) {
    players_.pop_back();
    holdsAll_ = false;
  }
  // One of the list left it (or fell behind its end) while players beyond
  // the list exist: who ends the list now is not known here.
  return !(was && !inserted && !holdsAll_);
}

std::vector<TopEntry> TopList::shownTo(std::int64_t id, std::int64_t index, std::int64_t firstDay) const {
  std::vector<TopPlayer> list;
  list.reserve(players_.size() + 1);
  for (const auto& p : players_)
    if (p.id != id) list.push_back(p);
  // The player's own row where the index just stored puts it; beyond the
  // kept list it is not in the top ten anyway.
  if (index >= 1) {
    const TopPlayer me{id, storedIndex(index), firstDay};
    const bool fits = list.size() < kKept || ahead(me, list.back()) || players_.size() < kKept;
    if (fits) list.insert(std::upper_bound(list.begin(), list.end(), me, ahead), me);
  }
  std::vector<TopEntry> top;
  for (std::size_t i = 0; i < list.size() && i < kShown; ++i)
    top.push_back(TopEntry{0, list[i].index, identityTail(std::to_string(list[i].id)), list[i].id == id});
  rankTop(top);
  return top;
}

}  // namespace quarn::site
