// The per-user settings store as the game sees it: text values by section
// and key, read at the moment of use, written at the moment of change.
// The Qt store lives in app/; tests and the headless driver use MemorySettings.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quarn {

inline constexpr const char* kApplicationName = "Quarn gen5";

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual std::optional<std::string> read(std::string_view section, std::string_view key) = 0;
  virtual void write(std::string_view section, std::string_view key, std::string_view value) = 0;
  virtual void remove(std::string_view section, std::string_view key) = 0;
};

// The default of every key, the one every reader uses. Keys starting with
// "IntMove4" (the trap memory) share one entry. An unknown key defaults to "".
std::string settingDefault(std::string_view section, std::string_view key);

// Reads the text, or the key's default when it is missing.
std::string readSetting(SettingsStore& store, std::string_view section, std::string_view key);
// Reads a number; a missing key or a text that is not a number reads as the
// key's default.
double readNumber(SettingsStore& store, std::string_view section, std::string_view key);
// readNumber rounded to the nearest integer.
int readInt(SettingsStore& store, std::string_view section, std::string_view key);
void writeNumber(SettingsStore& store, std::string_view section, std::string_view key, double value);

// Numbers are stored with a decimal point whatever the locale; a decimal
// comma, as written by older versions under a German locale, reads too.
std::optional<double> parseNumber(std::string_view text);
std::string formatNumber(double value);

// A store in memory: the isolated store of tests and of the headless driver.
class MemorySettings : public SettingsStore {
 public:
  std::optional<std::string> read(std::string_view section, std::string_view key) override;
  void write(std::string_view section, std::string_view key, std::string_view value) override;
  void remove(std::string_view section, std::string_view key) override;
  const std::map<std::pair<std::string, std::string>, std::string>& values() const { return values_; }

 private:
  std::map<std::pair<std::string, std::string>, std::string> values_;
};

}  // namespace quarn
