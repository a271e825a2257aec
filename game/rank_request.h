// The online rank request as both sides see it: the game builds it, the
// statistics service (site/) checks it. Everything here is exact whole-number
// text arithmetic without Qt, so the two can never disagree.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarn {

// The statistics page and the names of its query keys.
inline constexpr std::string_view kStatisticsPath = "/app/quarn5_stats/";
inline constexpr std::string_view kKeyIndex = "idxnr", kKeyId = "id", kKeyCheck = "sec", kKeyRemove = "remove",
                                  kKeyLang = "lang";

// The digits of a whole decimal number multiplied by a whole number, exactly.
std::string multiplyDigits(std::string_view digits, std::uint64_t factor);

// idx as sent: its digits padded on the left with zeros to five characters (a
// longer number is sent whole).
std::string indexDigits(std::int64_t idx);

// The check value: the digits of k1 * id * idx followed by those of
// k2 * id * idx, exact for any identity length (the products exceed 64 bits).
std::string checkValue(std::string_view idDigits, std::uint64_t idx, int k1, int k2);

// The query items in the order the game sends them.
std::vector<std::pair<std::string, std::string>> rankQuery(const std::string& idxnr, const std::string& id,
                                                           const std::string& sec, bool remove, bool english);

}  // namespace quarn
