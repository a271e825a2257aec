// The settings store on QSettings: an INI file in the user's configuration
// folder, application "Quarn gen5", sections "Settings", "Temporary", "Boot".
#pragma once

#include <QSettings>
#include <memory>

#include "base/settings.h"

namespace quarn {

class QtSettingsStore : public SettingsStore {
 public:
  using SettingsStore::read, SettingsStore::write, SettingsStore::remove;
  // The user's own store.
  QtSettingsStore();
  // A store in the given INI file (the headless driver's --settings, tests).
  explicit QtSettingsStore(const QString& iniFile);

  std::optional<std::string> read(std::string_view section, std::string_view key) override;
  void write(std::string_view section, std::string_view key, std::string_view value) override;
  void remove(std::string_view section, std::string_view key) override;
  void beginBatch() override { ++batchDepth_; }
  void endBatch() override;

  QString fileName() const { return settings_->fileName(); }

 private:
  void syncUnlessBatched();

  std::unique_ptr<QSettings> settings_;
  int batchDepth_ = 0;
};

}  // namespace quarn
