#include "base/settings.h"

#include <array>
#include <cmath>
#include <charconv>
#include <system_error>

namespace quarn {
namespace {

struct SettingDefault {
  std::string_view section;
  std::string_view key;
  std::string_view value;
};

constexpr std::array kSettingDefaults{
    SettingDefault{"Settings", "Level", "2"},
    SettingDefault{"Settings", "Design", "3"},
    SettingDefault{"Settings", "Color", "0"},
    SettingDefault{"Settings", "Color_auto", "1"},
    SettingDefault{"Settings", "Sound", "1"},
    SettingDefault{"Settings", "Limit", "0"},
    SettingDefault{"Settings", "wonY", "0"},
    SettingDefault{"Settings", "wonC", "0"},
    SettingDefault{"Settings", "quick_exit", "0"},
    SettingDefault{"Settings", "IntMove4", "0"},  // and every key that starts with it
    SettingDefault{"Temporary", "timestamp", ""},
    SettingDefault{"Temporary", "Sound", ""},
    SettingDefault{"Boot", "id", "0"},
    SettingDefault{"Boot", "pp", ""},
};

}  // namespace

std::string settingDefault(std::string_view section, std::string_view key) {
  if (section == "Settings" && key.starts_with("IntMove4")) key = "IntMove4";
  for (const auto& d : kSettingDefaults)
    if (d.section == section && d.key == key) return std::string(d.value);
  return {};
}

std::string readSetting(SettingsStore& store, std::string_view section, std::string_view key) {
  if (auto v = store.read(section, key)) return *v;
  return settingDefault(section, key);
}

std::optional<double> parseNumber(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::string s(text);
  for (char& c : s)
    if (c == ',') c = '.';  // a decimal comma from a German locale
  // from_chars ignores the locale, so "1.5" reads as 1.5 everywhere.
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
  if (ec != std::errc{} || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string formatNumber(double value) {
  // Shortest round-trip form with a decimal point, never localised: 3, 1.5.
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return ec == std::errc{} ? std::string(buf, end) : std::string("0");
}

double readNumber(SettingsStore& store, std::string_view section, std::string_view key) {
  if (auto v = store.read(section, key))
    if (auto n = parseNumber(*v)) return *n;
  return parseNumber(settingDefault(section, key)).value_or(0.0);
}

int readInt(SettingsStore& store, std::string_view section, std::string_view key) {
  return static_cast<int>(std::lround(readNumber(store, section, key)));
}

void writeNumber(SettingsStore& store, std::string_view section, std::string_view key, double value) {
  store.write(section, key, formatNumber(value));
}

std::optional<std::string> MemorySettings::read(std::string_view section, std::string_view key) {
  auto it = values_.find({std::string(section), std::string(key)});
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

void MemorySettings::write(std::string_view section, std::string_view key, std::string_view value) {
  values_[{std::string(section), std::string(key)}] = std::string(value);
}

void MemorySettings::remove(std::string_view section, std::string_view key) {
  values_.erase({std::string(section), std::string(key)});
}

}  // namespace quarn
