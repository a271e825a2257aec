#include "game/profile.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace quarn {
namespace {

// The scrambling of the file: each value is stored multiplied by its factor,
// and the check value is kCheckMultiple times a fixed combination of the
// three. The counters are counted in halves, so every number here is a whole
// number and the arithmetic is exact.
constexpr std::int64_t kIdFactor = 3;
constexpr std::int64_t kWonYFactor = 7;
constexpr std::int64_t kWonCFactor = 11;
constexpr std::int64_t kCheckMultiple = 13;
constexpr std::int64_t kIdCoefficient = 5;    // times the identity
constexpr std::int64_t kWonYCoefficient = 2;  // times "wonY" (= 1 per half)
constexpr std::int64_t kWonCCoefficient = 4;  // times "wonC" (= 2 per half)

// Counters beyond this many halves are not kept exactly (no player gets
// there); with it and kMaxProfileIdentity every product stays far below 2^63.
constexpr std::int64_t kMaxHalves = 2'000'000'000'000'000;

// The largest whole part of a number read from the file.
constexpr std::int64_t kMaxPrinted = INT64_MAX / 4;

constexpr std::string_view kRule = "=========================================================";
static_assert(kRule.size() == 57);

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

std::string twoDigits(int v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

std::int64_t halvesOf(double value) {
  if (!std::isfinite(value)) return 0;
  const double h = std::round(value * 2);
  if (h > static_cast<double>(kMaxHalves)) return kMaxHalves;
  if (h < -static_cast<double>(kMaxHalves)) return -kMaxHalves;
  return static_cast<std::int64_t>(h);
}

// The standard printed form of a number: a blank where a minus would stand,
// the digits (".5" for an odd number of halves) and a trailing blank.
std::string printedHalves(std::int64_t halves) {
  const bool negative = halves < 0;
  const std::int64_t magnitude = negative ? -halves : halves;
  std::string s = negative ? "-" : " ";
  s += std::to_string(magnitude / 2);
  if (magnitude % 2 != 0) s += ".5";
  return s + " ";
}

// A printed number as a whole count of halves. Accepts a decimal point or a
// decimal comma; a value that is not a multiple of a half is no value of
// this file.
std::optional<std::int64_t> parseHalves(std::string_view text) {
  text = trimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  std::int64_t whole = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (whole > kMaxPrinted / 10) return std::nullopt;
    whole = whole * 10 + (text[i] - '0');
  }
  if (i == 0 && (i == text.size() || (text[i] != '.' && text[i] != ','))) return std::nullopt;
  int half = 0;
  if (i < text.size()) {
    if (text[i] != '.' && text[i] != ',') return std::nullopt;
    std::string_view fraction = text.substr(i + 1);
    if (fraction.empty() && i == 0) return std::nullopt;
    for (std::size_t k = 0; k < fraction.size(); ++k) {
      const char c = fraction[k];
      if (c < '0' || c > '9') return std::nullopt;
      if (k == 0 && c == '5') {
        half = 1;
      } else if (c != '0') {
        return std::nullopt;
      }
    }
  }
  if (whole > kMaxPrinted) return std::nullopt;
  const std::int64_t halves = whole * 2 + half;
  return negative ? -halves : halves;
}

// The whole-number part of a printed number.
std::optional<std::int64_t> parseWholePart(std::string_view text) {
  text = trimBlanks(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::int64_t whole = 0;
  std::size_t i = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    if (whole > (INT64_MAX - 9) / 10) return std::nullopt;
    whole = whole * 10 + (text[i] - '0');
  }
  if (i == 0) return std::nullopt;
  if (i < text.size()) {
    if (text[i] != '.' && text[i] != ',') return std::nullopt;
    for (char c : text.substr(i + 1))
      if (c < '0' || c > '9') return std::nullopt;
  }
  return negative ? -whole : whole;
}

std::optional<std::int64_t> identityValue(std::string_view digits) {
  if (digits.empty() || digits.size() > 15) return std::nullopt;
  std::int64_t v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  if (v > kMaxProfileIdentity) return std::nullopt;
  return v;
}

// In halves of the counters: 2*wonY and 2*wonC.
std::int64_t checkValue(std::int64_t id, std::int64_t halvesY, std::int64_t halvesC) {
  return kCheckMultiple *
         (kIdCoefficient * id + kWonYCoefficient * halvesY / 2 + kWonCCoefficient * halvesC / 2);
}
static_assert(kWonYCoefficient % 2 == 0 && kWonCCoefficient % 2 == 0,
              "the check of half counters must be a whole number");

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t nl = text.find('\n');
    std::string_view line = text.substr(0, nl);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return lines;
}

}  // namespace

std::string dateText(const LocalDateTime& t) {
  std::string year = std::to_string(t.year);
  while (year.size() < 4) year.insert(year.begin(), '0');
  return twoDigits(t.day) + "." + twoDigits(t.month) + "." + year;
}

std::string timeText(const LocalDateTime& t) {
  return twoDigits(t.hour) + ":" + twoDigits(t.minute) + ":" + twoDigits(t.second);
}

std::string minuteStamp(const LocalDateTime& t) {
  return dateText(t) + twoDigits(t.hour) + ":" + twoDigits(t.minute);
}

int secondsSinceMidnight(const LocalDateTime& t) { return t.hour * 3600 + t.minute * 60 + t.second; }

std::string identityDigits(std::string_view text) {
  text = trimBlanks(text);
  if (text.empty()) return "0";
  for (char c : text)
    if (c < '0' || c > '9') return "0";
  while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
  return std::string(text);
}

std::string newIdentity(const LocalDateTime& now, RandomSource& rnd) {
  const std::string date = dateText(now);
  std::string id;
  id += date.back();
  id += date.substr(3, 2);
  id += std::to_string(secondsSinceMidnight(now));
  id += date.substr(0, 2);
  id += std::to_string(10 + drawOf(rnd, 89));
  return identityDigits(id);
}

std::string profileText(const ProfileData& data, bool english) {
  const std::int64_t id = identityValue(identityDigits(data.id)).value_or(0);
  const std::int64_t halvesY = halvesOf(data.wonY);
  const std::int64_t halvesC = halvesOf(data.wonC);
  const std::array<std::string, 11> lines{
      english ? "Quarn, version 5.02 -- Profile File" : "Quarn, Version 5.02 -- Profildatei",
      std::string(kRule),
      english ? "Backup this file at regular intervals so that"
              : "Sichern Sie diese Datei in regelmäßigen Abständen,",
      english ? "you can restore your game results later."
              : "um Ihre Spielergebnise später wiederherstellen zu können.",
      std::string(kRule),
      "[Data]",
      printedHalves(2 * checkValue(id, halvesY, halvesC)),
      printedHalves(2 * kIdFactor * id),
      printedHalves(kWonYFactor * halvesY),
      printedHalves(kWonCFactor * halvesC),
      "[End]",
  };
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

std::optional<ProfileData> parseProfile(std::string_view text) {
  const auto lines = splitLines(text);
  std::optional<ProfileData> found;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != "[Data]") continue;
    if (i + 5 >= lines.size()) break;  // a block cut short
    const auto check = parseWholePart(lines[i + 1]);
    const auto scrambledId = parseHalves(lines[i + 2]);
    const auto scrambledY = parseHalves(lines[i + 3]);
    const auto scrambledC = parseHalves(lines[i + 4]);
    const bool ended = lines[i + 5] == "[End]";
    i += 5;  // scanning goes on after the block
    if (!ended || !check || !scrambledId || !scrambledY || !scrambledC) continue;
    if (*scrambledId % (2 * kIdFactor) != 0 || *scrambledY % kWonYFactor != 0 ||
        *scrambledC % kWonCFactor != 0)
      continue;
    const std::int64_t id = *scrambledId / (2 * kIdFactor);
    const std::int64_t halvesY = *scrambledY / kWonYFactor;
    const std::int64_t halvesC = *scrambledC / kWonCFactor;
    if (id < 0 || id > kMaxProfileIdentity) continue;
    if (halvesY < -kMaxHalves || halvesY > kMaxHalves || halvesC < -kMaxHalves || halvesC > kMaxHalves)
      continue;
    if (checkValue(id, halvesY, halvesC) != *check) continue;
    found = ProfileData{std::to_string(id), halvesY / 2.0, halvesC / 2.0};
  }
  return found;
}

ProfileData profileFromSettings(SettingsStore& settings) {
  return ProfileData{identityDigits(readSetting(settings, settings::kIdentity)),
                     readNumber(settings, settings::kWonY), readNumber(settings, settings::kWonC)};
}

void applyProfile(SettingsStore& settings, const ProfileData& data) {
  const SettingsBatch batch(settings);  // the three reach the disk together
  settings.write(settings::kIdentity, data.id);
  writeNumber(settings, settings::kWonY, data.wonY);
  writeNumber(settings, settings::kWonC, data.wonC);
}

bool restoreProfile(const std::optional<std::string>& fileText, SettingsStore& settings,
                    const LocalDateTime& now, RandomSource& rnd) {
  if (!fileText || fileText->empty()) {
    applyProfile(settings, ProfileData{newIdentity(now, rnd), 0, 0});
    return true;
  }
  if (auto data = parseProfile(*fileText)) {
    applyProfile(settings, *data);
    return true;
  }
  return false;
}

}  // namespace quarn
