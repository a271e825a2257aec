/*
 * Builds the fields of a rank request as ordered key and value pairs, along with the digit strings
 * that can fill them. Products are worked out on decimal text, so they may outgrow 64 bits.
 */
#include "game/rank_request.h"

namespace quarn {

std::string multiplyDigits(std::string_view digits, std::uint64_t factor) {
  // Schoolbook multiplication in base 10, least significant digit first.
  std::vector<std::uint32_t> a;
  // Characters other than digits are skipped, so "1.2" counts as 12.
  for (auto it = digits.rbegin(); it != digits.rend(); ++it)
    if (*it >= '0' && *it <= '9') a.push_back(static_cast<std::uint32_t>(*it - '0'));
  std::vector<std::uint32_t> b;
  for (std::uint64_t f = factor; f != 0; f /= 10) b.push_back(static_cast<std::uint32_t>(f % 10));
  // A factor of 0 leaves b empty and ends here too.
  if (a.empty() || b.empty()) return "0";
  // Columns are summed first and carried afterwards: 12 * 34 gives 8, 10, 3, 0, then "408". The
  // combined length leaves room for the last carry.
  std::vector<std::uint64_t> product(a.size() + b.size(), 0);
  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = 0; j < b.size(); ++j) product[i + j] += std::uint64_t{a[i]} * b[j];
  std::uint64_t carry = 0;
  for (auto& d : product) {
    const std::uint64_t v = d + carry;
    d = v % 10;
    carry = v / 10;
  }
  while (product.size() > 1 && product.back() == 0) product.pop_back();
  std::string s;
  for (auto it = product.rbegin(); it != product.rend(); ++it) s += static_cast<char>('0' + *it);
  return s;
}

std::string indexDigits(std::int64_t idx) {
  std::string s = std::to_string(idx);
  // 42 becomes "00042"; longer or negative numbers stay unpadded.
  if (idx >= 0 && s.size() < 5) s.insert(0, 5 - s.size(), '0');
  return s;
}

std::string checkValue(std::string_view idDigits, std::uint64_t idx, int k1, int k2) {
  const std::string product = multiplyDigits(idDigits, idx);
  // Joined without a separator: id 4, idx 3, k1 3, k2 5 give "3660". A negative k would wrap to a
  // huge factor.
  return multiplyDigits(product, static_cast<std::uint64_t>(k1)) +
         multiplyDigits(product, static_cast<std::uint64_t>(k2));
}

std::vector<std::pair<std::string, std::string>> rankQuery(const std::string& idxnr, const std::string& id,
                                                           const std::string& sec, bool remove, bool english) {
  std::vector<std::pair<std::string, std::string>> q;
  q.emplace_back(kKeyIndex, idxnr);
  q.emplace_back(kKeyId, id);
  q.emplace_back(kKeyCheck, sec);
  if (remove) q.emplace_back(kKeyRemove, "1");
  q.emplace_back(kKeyLang, english ? "en" : "de");
  return q;
}

}  // namespace quarn
