// The player's identity, the date and time texts, and the profile file
// "Profil.txt" that mirrors the identity and the two counters of won games
// so that they survive a lost settings store. No files here: the text of the
// file is made and read as a string; app/profile_file.* reads and writes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/random.h"
#include "base/settings.h"

namespace quarn {

// A local date and time of day, as the clock shows it.
struct LocalDateTime {
  int year = 2000, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
};

// The date text "dd.MM.yyyy" (two-digit day and month, four-digit year),
// the same whatever the locale: the identity, "Boot" "pp" and the
// single-instance stamp are built from it.
std::string dateText(const LocalDateTime& t);
// The time text "HH:mm:ss" (24-hour clock).
std::string timeText(const LocalDateTime& t);
// The single-instance stamp: the date text followed by "HH:mm".
std::string minuteStamp(const LocalDateTime& t);
// Whole seconds since midnight.
int secondsSinceMidnight(const LocalDateTime& t);

// A new identity: the last character of the date text, its 4th and 5th
// characters, the whole seconds since midnight, its first two characters and
// a random whole number 10..98, read as one decimal number (a leading zero,
// as in a year ending in 0, is dropped, so the identity reads back from the
// profile file exactly as it was made).
std::string newIdentity(const LocalDateTime& now, RandomSource& rnd);

// The identity as the decimal digits of a whole number ("0" when the text is
// not one). Leading zeros are dropped.
std::string identityDigits(std::string_view text);

// What the profile file holds. Counters are multiples of a half.
struct ProfileData {
  std::string id = "0";  // decimal digits
  double wonY = 0;
  double wonC = 0;
};

// The largest identity the file can hold exactly (its scrambled value and the
// check value stay within 64-bit integers).
inline constexpr std::int64_t kMaxProfileIdentity = 999'999'999'999'999;  // 15 digits

// The eleven lines of the file in the edition's language, each ended by
// CR LF. Numbers carry a decimal point, a blank where a minus sign would
// stand and one trailing blank. An identity too long to keep exactly is
// written as 0.
std::string profileText(const ProfileData& data, bool english);

// The values of the last valid data block of a file's text: "[Data]", the
// check value, the scrambled identity, "wonY" and "wonC", "[End]", with a
// check value that agrees. Reads "1.5" and "1,5" alike; accepts CR LF and LF.
std::optional<ProfileData> parseProfile(std::string_view text);

// Identity and counters as the settings store holds them.
ProfileData profileFromSettings(SettingsStore& settings);
// Writes identity and counters into the settings store.
void applyProfile(SettingsStore& settings, const ProfileData& data);

// The profile read at start-up, given the file's text (nullopt: no file). A
// missing or empty file gives a new identity and both counters 0; otherwise
// the last valid block, if any, replaces identity and counters, and a file
// without one changes nothing. Returns whether the store was changed.
bool restoreProfile(const std::optional<std::string>& fileText, SettingsStore& settings,
                    const LocalDateTime& now, RandomSource& rnd);

}  // namespace quarn
