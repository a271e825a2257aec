#include "app/settings_store.h"

#include <QStringList>

namespace quarn {
namespace {

QString keyPath(std::string_view section, std::string_view key) {
  return QString::fromUtf8(section.data(), static_cast<qsizetype>(section.size())) + QLatin1Char('/') +
         QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

}  // namespace

QtSettingsStore::QtSettingsStore()
    : settings_(std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quarn"),
                                            QString::fromUtf8(kApplicationName))) {}

QtSettingsStore::QtSettingsStore(const QString& iniFile)
    : settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

std::optional<std::string> QtSettingsStore::read(std::string_view section, std::string_view key) {
  const QVariant v = settings_->value(keyPath(section, key));
  if (!v.isValid()) return std::nullopt;
  // An unquoted text with a comma (such as a hand-edited "1,5") comes back
  // from an INI file as a list; join it to the text that was written.
  if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(QLatin1Char(',')).toStdString();
  return v.toString().toStdString();
}

void QtSettingsStore::write(std::string_view section, std::string_view key, std::string_view value) {
  settings_->setValue(keyPath(section, key),
                      QString::fromUtf8(value.data(), static_cast<qsizetype>(value.size())));
  syncUnlessBatched();
}

void QtSettingsStore::remove(std::string_view section, std::string_view key) {
  settings_->remove(keyPath(section, key));
  syncUnlessBatched();
}

// Every change reaches the disk at once, or at the end of its batch.
void QtSettingsStore::syncUnlessBatched() {
  if (batchDepth_ == 0) settings_->sync();
}

void QtSettingsStore::endBatch() {
  if (batchDepth_ > 0 && --batchDepth_ == 0) settings_->sync();
}

}  // namespace quarn
