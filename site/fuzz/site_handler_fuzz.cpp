// The request handler on any method, target and Accept header, with a store
// in memory whose counts are checked against its players after every request.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "game/rank_request.h"
#include "site/core/handler.h"

using namespace quarn::site;

namespace {

// Keeps players by id and, beside them, the number of players per index. submit rebuilds the block
// sums and rows from counts on each call, lets standingFrom compute the answer and checks its rank
// and total against a plain scan of players.
class MemoryStore final : public Store {
 public:
  std::map<std::string, std::int64_t> players;
  std::map<std::int64_t, std::int64_t> counts;
  StoreStatus submit(const std::string& id, std::int64_t index, std::int64_t, Standing& out) override {
    // An index outside 1 to 9999 ends the run, so the caller must have checked and capped it
    // before.
    if (index < 1 || index > kMaxIndex) std::abort();
    auto it = players.find(id);
    // The old index gives the player up before the new one gains him. Its count may stay in the
    // map as 0, which adds nothing to the sums.
    if (it != players.end()) --counts[it->second];
    players[id] = index;
    ++counts[index];
    std::array<std::int64_t, kBlocks> blocks{};
    std::vector<std::pair<std::int64_t, std::int64_t>> rows;
    for (auto [idx, n] : counts) {
      blocks[static_cast<std::size_t>(blockOf(idx))] += n;
      if (idx < kBlockSize || blockOf(idx) == blockOf(index)) rows.emplace_back(idx, n);
    }
    out = standingFrom(index, rows, blocks);
    std::int64_t above = 0;
    for (auto& [id2, idx] : players) above += idx > index;
    if (out.rank != above + 1 || out.players != static_cast<std::int64_t>(players.size())) std::abort();
    return StoreStatus::Ok;
  }
  StoreStatus withdraw(const std::string& id, bool& removed, std::int64_t& n) override {
    auto it = players.find(id);
    removed = it != players.end();
    if (removed) {
      --counts[it->second];
      players.erase(it);
    }
    n = static_cast<std::int64_t>(players.size());
    return StoreStatus::Ok;
  }
  StoreStatus preview(const std::string& id, std::int64_t index, std::int64_t day, Standing& out) override {
    // Works on a full copy, so the players and counts of this store stay as they are.
    MemoryStore copy = *this;
    return copy.submit(id, index, day, out);
  }
  StoreStatus previewWithdraw(const std::string& id, bool& removed, std::int64_t& n) override {
    MemoryStore copy = *this;
    return copy.withdraw(id, removed, n);
  }
  StoreStatus ping() override { return StoreStatus::Ok; }
  StoreStatus expire(std::int64_t, std::int64_t& deleted) override {
    // submit drops the day it is given, so there is no age to delete by.
    deleted = 0;
    return StoreStatus::Ok;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // These objects live on between inputs: what one input stores is there for the next, and a
  // failure may depend on the inputs before it.
  static MemoryStore store;
  static RateLimiter limiter(1000, 256);
  static Metrics metrics;
  static Options options = [] {
    Options o;
    o.trustedProxy = "127.0.0.1";
    return o;
  }();
  // Declared last, so it is destroyed before the store, limiter and metrics handed to it. Its
  // clock gives the same second on each call, so results do not vary with the time of the run.
  static Handler handler(options, SiteText{"<op>", 730, "5.02", {}, "news & <b>"}, {}, store, limiter, metrics,
                         [] { return std::int64_t{1700000000}; });
  if (size < 2) return 0;
  static const char* methods[] = {"GET", "HEAD", "POST", "get", ""};
  const std::string method = methods[data[0] % 5];
  const bool json = data[1] & 1;
  const bool forwarded = data[1] & 2;
  std::string target(reinterpret_cast<const char*>(data + 2), size - 2);
  // Puts the statistics path in front, so that arbitrary bytes reach its query. A second byte of 5
  // sets this and JSON, but not forwarding.
  if (data[1] & 4) target = std::string(quarn::kStatisticsPath) + "?" + target;
  HttpRequest r;
  r.method = method;
  r.target = target;
  r.accept = json ? "application/json" : "text/html";
  r.peer = "127.0.0.1";
  r.peerLoopback = true;
  r.forwardedFor = forwarded ? std::string_view(target).substr(0, 20) : std::string_view{};
  r.forwarded = forwarded;
  const HttpResponse out = handler.handle(r);
  if (out.status < 200 || out.status > 599 || out.contentType.empty()) std::abort();
  // A page never carries markup from the request: no raw '<' of the target.
  if (out.contentType.rfind("text/html", 0) == 0 && target.find("<x") != std::string::npos &&
      out.body.find("<x") != std::string::npos)
    std::abort();
  return 0;
}
