// The statistics page's query parser on any bytes: it never crashes, and
// what it accepts is exactly what its rules allow.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "site/core/query.h"

using namespace quarn::site;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)percentDecode(text);
  const QueryCheck c = checkRankQuery(text);
  if (c.ok()) {
    const RankQuery& q = c.query;
    auto digits = [](const std::string& s) { return s.find_first_not_of("0123456789") == std::string::npos && !s.empty(); };
    if (!digits(q.id) || q.id.size() > 15 || q.id[0] == '0') std::abort();
    if (!digits(q.sec) || q.sec.size() > 50) std::abort();
    if (!digits(q.idxnr) || q.idxnr.size() > 9 || q.idx < 1 || q.idx > 999999999) std::abort();
    (void)checkValueMatches(q, 3, 7);
  }
  return 0;
}
