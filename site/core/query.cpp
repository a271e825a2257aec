/*
 * Decodes and validates the statistics page's query string and compares its check value.
 * checkRankQuery splits the raw text at '&' and '=' before percentDecode runs, so an escaped
 * separator stays part of its value. It then settles the language of the answer and reports the
 * first fault in a fixed order. Only a result without a fault carries the filled query that
 * checkValueMatches needs.
 */
#include "site/core/query.h"

#include <array>

#include "game/rank_request.h"

namespace quarn::site {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool allDigits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return !s.empty();
}

// The five keys in the order of the checks.
enum Key { Idx, Id, Sec, Remove, LangKey, KeyCount };
// The entries stand in the order of Key, which indexes this table.
constexpr std::array<std::string_view, KeyCount> kKeys{kKeyIndex, kKeyId, kKeyCheck, kKeyRemove, kKeyLang};

}  // namespace

std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both hex digits must be there: "%41" gives 'A', while "%4" at the end gives nothing.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

QueryCheck checkRankQuery(std::string_view query) {
  QueryCheck r;
  std::array<std::optional<std::string>, KeyCount> values;
  std::array<bool, KeyCount> repeated{};
  bool broken = false;
  while (!query.empty()) {
    const auto amp = query.find('&');
    const std::string_view item = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (item.empty()) continue;
    const auto eq = item.find('=');
    const auto key = percentDecode(item.substr(0, eq));
    const auto value = percentDecode(eq == std::string_view::npos ? std::string_view{} : item.substr(eq + 1));
    // A broken escape anywhere refuses the whole request: in a key it might
    // have been one of the five, and a query the game never builds is not
    // stored on a guess.
    if (!key || !value) broken = true;
    if (!key) continue;
    for (int k = 0; k < KeyCount; ++k) {
      if (*key != kKeys[k]) continue;
      if (values[k]) repeated[k] = true;
      // A value with a broken escape is kept as empty, so its key still counts as present, and a
      // second one as repeated.
      values[k] = value.value_or(std::string());
    }
  }
  // The language first, so that every other fault is told in it.
  if (values[LangKey] && !repeated[LangKey]) {
    if (*values[LangKey] == "de") r.lang = Lang::De;
    else if (*values[LangKey] != "en") return {QueryFault::Malformed, std::string(kKeyLang), Lang::En, {}};
  }
  if (repeated[LangKey]) return {QueryFault::Repeated, std::string(kKeyLang), Lang::En, {}};
  r.query.lang = r.lang;
  if (broken) {
    r.fault = QueryFault::BadEncoding;
    return r;
  }
  auto fail = [&](QueryFault f, Key k) {
    r.fault = f;
    r.key = std::string(kKeys[k]);
    return r;
  };
  for (int k = 0; k < KeyCount; ++k)
    if (repeated[k]) return fail(QueryFault::Repeated, static_cast<Key>(k));
  for (Key k : {Idx, Id, Sec})
    if (!values[k]) return fail(QueryFault::Missing, k);

  const std::string& idxnr = *values[Idx];
  // Nine digits always fit std::stoll, and allDigits refuses the signs and spaces it would accept.
  // Leading zeros pass: "007" gives 7, while "000" fails the next check.
  if (!allDigits(idxnr) || idxnr.size() > 9) return fail(QueryFault::Malformed, Idx);
  const std::int64_t idx = std::stoll(idxnr);
  if (idx < 1) return fail(QueryFault::Malformed, Idx);
  const std::string& id = *values[Id];
  if (!allDigits(id) || id.size() > 15 || id[0] == '0') return fail(QueryFault::Malformed, Id);
  const std::string& sec = *values[Sec];
  if (!allDigits(sec) || sec.size() > 50) return fail(QueryFault::Malformed, Sec);
  if (values[Remove] && *values[Remove] != "1") return fail(QueryFault::Malformed, Remove);

  r.query.idx = idx;
  r.query.idxnr = idxnr;
  r.query.id = id;
  r.query.sec = sec;
  // Any value other than "1" was refused above, so presence is enough.
  r.query.remove = values[Remove].has_value();
  return r;
}

bool checkValueMatches(const RankQuery& q, int k1, int k2) {
  // A query that failed validation still has idx 0 and does not match.
  return q.idx > 0 && checkValue(q.id, static_cast<std::uint64_t>(q.idx), k1, k2) == q.sec;
}

}  // namespace quarn::site
