// A settings store in an INI file, as the Qt store writes it: one
// "[Section]" per group and "Key=Value" lines. Every write saves the file.
#pragma once

#include <map>
#include <string>

#include "base/settings.h"

namespace quarn::sim {

class IniSettings : public SettingsStore {
 public:
  using SettingsStore::read, SettingsStore::write, SettingsStore::remove;
  // Reads the file when it exists; a missing file is an empty store.
  // Throws std::runtime_error when the file exists but cannot be read.
  explicit IniSettings(std::string path);

  std::optional<std::string> read(std::string_view section, std::string_view key) override;
  void write(std::string_view section, std::string_view key, std::string_view value) override;
  void remove(std::string_view section, std::string_view key) override;

 private:
  void save() const;

  std::string path_;
  std::map<std::string, std::map<std::string, std::string>> values_;
};

}  // namespace quarn::sim
