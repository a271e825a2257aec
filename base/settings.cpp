/*
 * Turns stored text into settings values and back, supplying a default where a key is missing. A
 * numeric read asks the store first, parses the text and falls back to the default table; the
 * overloads taking a Setting just pass on its section and key. Nothing is cached between calls, so
 * each read asks the store again.
 */
#include "base/settings.h"

#include <cmath>
#include <charconv>
#include <system_error>

namespace quarn {
std::string settingDefault(std::string_view section, std::string_view key) {
  // Tested before the table, so a key without an entry of its own, such as "IntMove4_x", still
  // gets "0" and not an empty text.
  if (section == settings::kTrapMemory.section && key.starts_with(settings::kTrapMemory.key))
    return std::string(settings::kTrapMemory.defaultValue);
  for (const Setting* s : settings::kAll)
    if (s->section == section && s->key == key) return std::string(s->defaultValue);
  return {};
}

std::string readSetting(SettingsStore& store, std::string_view section, std::string_view key) {
  // A stored empty text counts as present and is returned; only a missing key leads to the
  // default.
  if (auto v = store.read(section, key)) return *v;
  return settingDefault(section, key);
}

std::optional<double> parseNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  // from_chars takes a minus sign but no plus, so "+3" would otherwise be refused.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::string s(text);
  for (char& c : s)
    if (c == ',') c = '.';  // a decimal comma from a German locale
  // from_chars ignores the locale, so "1.5" reads as 1.5 everywhere.
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  // The whole text must be used up: "1,5" has become "1.5" and passes, while "1.234,5" stops at
  // its second point and "1e3" at the letter. The finite test is needed because from_chars also
  // accepts "inf" and "nan".
  if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string formatNumber(double value) {
  // Shortest round-trip form with a decimal point, never localised: 3, 1.5.
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  // to_chars writes no terminating zero, so the end pointer sets the length.
  return ec == std::errc{} ? std::string(buf, end) : std::string("0");
}

double readNumber(SettingsStore& store, std::string_view section, std::string_view key) {
  if (auto v = store.read(section, key))
    if (auto n = parseNumber(*v)) return *n;
  // An unreadable level such as "abc" gives 2; a setting whose default is empty gives 0.
  return parseNumber(settingDefault(section, key)).value_or(0.0);
}

int readInt(SettingsStore& store, std::string_view section, std::string_view key) {
  // Halves round away from zero: 1.5 points read as 2.
  return static_cast<int>(std::lround(readNumber(store, section, key)));
}

void writeNumber(SettingsStore& store, std::string_view section, std::string_view key, double value) {
  store.write(section, key, formatNumber(value));
}

std::string readSetting(SettingsStore& store, const Setting& setting) {
  return readSetting(store, setting.section, setting.key);
}

double readNumber(SettingsStore& store, const Setting& setting) {
  return readNumber(store, setting.section, setting.key);
}

int readInt(SettingsStore& store, const Setting& setting) { return readInt(store, setting.section, setting.key); }

void writeNumber(SettingsStore& store, const Setting& setting, double value) {
  writeNumber(store, setting.section, setting.key, value);
}

std::optional<std::string> MemorySettings::read(std::string_view section, std::string_view key) {
  // find() adds no entry, whereas operator[] would leave an empty text that hides the default from
  // then on.
  auto it = values_.find({std::string(section), std::string(key)});
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void MemorySettings::write(std::string_view section, std::string_view key, std::string_view value) {
  values_[{std::string(section), std::string(key)}] = std::string(value);
}

void MemorySettings::remove(std::string_view section, std::string_view key) {
  // Removing an absent key does nothing; afterwards readSetting gives the default again.
  values_.erase({std::string(section), std::string(key)});
}

}  // namespace quarn
