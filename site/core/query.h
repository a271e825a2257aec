// The statistics page's query: percent-decoding and the validation of every
// key. No Qt and no network code, so the fuzzer runs it on its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarn::site {

enum class Lang { En, De };

// A valid rank or withdraw request.
struct RankQuery {
  std::int64_t idx = 0;  // the sent index, 1 to 999999999
  std::string idxnr;     // as sent (after decoding)
  std::string id;        // 1 to 15 digits, no leading zero
  std::string sec;       // 1 to 50 digits
  bool remove = false;
  Lang lang = Lang::En;
};

enum class QueryFault { None, BadEncoding, Missing, Repeated, Malformed };

struct QueryCheck {
  QueryFault fault = QueryFault::None;
  std::string key;       // the key that was wrong (empty for a broken encoding)
  Lang lang = Lang::En;  // the language of the answer, English unless lang=de was valid
  RankQuery query;       // filled when fault is None
  bool ok() const { return fault == QueryFault::None; }
};

// %XX decoded exactly once; '+' stays '+'. Nothing on a broken escape.
std::optional<std::string> percentDecode(std::string_view text);

// Splits "a=1&b=2", decodes keys and values once and validates the five keys;
// unknown keys are ignored unless they carry a broken escape.
QueryCheck checkRankQuery(std::string_view query);

// True when sec is exactly what the game makes for id and the sent index.
bool checkValueMatches(const RankQuery& q, int k1, int k2);

}  // namespace quarn::site
