// The start-up helpers: the program folder, the player's profile folder from
// the environment, the single-instance guard with its minute stamp, and the
// platform choice before the application object exists.
#pragma once

#include <QString>
#include <QStringList>
#include <string>

#include "game/profile.h"
#include "game/settings.h"

namespace quarn {

// AppFolder: the folder of the program file, ending with a separator.
QString withTrailingSeparator(const QString& folder, QChar separator = QLatin1Char('/'));

// The profile folder from the environment entries ("name=value", in the
// order the process has them; the first 255 are looked at). Names match
// without regard to case.
//
// The home-path scan: the system root is the first two characters of
// appFolder followed by "\Windows\", or the first "SystemRoot=" entry; the
// home folder is the first "HomePath=" entry (empty without one), with the
// system root's drive put in front when it begins with a backslash. The
// profile folder is the home folder + "Quarn\".
QString homePathProfileFolder(const QStringList& environment, const QString& appFolder);
// This platform's scan: the first "HOME=" entry is the home folder; the
// profile folder is $HOME/Quarn/ ("/Quarn/" without one).
QString homeProfileFolder(const QStringList& environment);
// The scan of the platform the program runs on.
QString profileFolderFromEnvironment(const QStringList& environment, const QString& appFolder);

// The single-instance guard. "Temporary" "timestamp" holds the date text and
// hour and minute of the last refresh of a running copy.
class InstanceGuard {
 public:
  explicit InstanceGuard(SettingsStore& settings) : settings_(settings) {}
  // False when another copy has refreshed the stamp within this minute: the
  // program then ends at once. Otherwise the stamp is written.
  bool claim(const LocalDateTime& now);
  // Timer7: the stamp written again, every second.
  void refresh(const LocalDateTime& now);
  // The exit routine: a new start is allowed at once.
  void release();

 private:
  SettingsStore& settings_;
};

// On a Wayland session the game runs through XWayland (its own frame and the
// title-bar drag move the window there), unless QT_QPA_PLATFORM says
// otherwise. Call before the application object is made.
void choosePlatform();

}  // namespace quarn
