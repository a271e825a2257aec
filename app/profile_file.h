// Reading and writing "Profil.txt" in the player's profile folder. Writing is
// atomic: the old file stays whole until the new one is complete, and a
// folder or file that cannot be written leaves it as it was.
#pragma once

#include <QDateTime>
#include <QString>

#include "game/profile.h"
#include "base/random.h"
#include "base/settings.h"

namespace quarn {

inline constexpr const char* kProfileFileName = "Profil.txt";

// <folder>/Profil.txt
QString profileFilePath(const QString& profileFolder);

LocalDateTime localDateTime(const QDateTime& t);

// The profile read at start-up: creates the folder when it is missing, then
// restores identity and counters from the file, or makes a new identity with
// both counters 0 when the file is missing or empty.
void readProfile(const QString& profileFolder, SettingsStore& settings, const LocalDateTime& now,
                 RandomSource& rnd);

// Writes the file anew from "Boot" "id", "wonY" and "wonC", in the edition's
// language. Returns false, leaving the old file as it was, when the folder
// or the file cannot be written.
bool writeProfile(const QString& profileFolder, SettingsStore& settings, bool english);

}  // namespace quarn
