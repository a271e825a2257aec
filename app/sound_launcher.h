// The game's side of the sounds: the sound player Quarn_Ext lives beside the
// game in the program's folder; for every sound the game writes the sound's
// number to "Temporary" "Sound" and starts one player process, never waiting
// for it. No shell is involved.
#pragma once

#include <QString>

#include "game/ports.h"

namespace quarn {

// The file name of the sound player in the program's folder.
inline constexpr const char* kSoundPlayerName = "Quarn_Ext";

class QtSound : public SoundPort {
 public:
  // appFolder: the program's folder (AppFolder), with or without a trailing
  // separator. Whether the sound player can run is decided here, once.
  explicit QtSound(const QString& appFolder);

  // The full path of the sound player in appFolder.
  static QString soundPlayerPath(const QString& appFolder);
  // SoundPlayerAvailable: the sound player exists in appFolder as a file and
  // is executable.
  static bool soundPlayerAvailable(const QString& appFolder);

  // The answer decided at construction.
  bool playerAvailable() override;
  // number != 0: the number has been written to "Temporary" "Sound"; start
  // the sound player. number == 0: nothing to play, nothing is started.
  void played(SoundKind kind, int number) override;
  // Starts the sound player once with nothing to play, so that the first
  // sound of the game starts without delay. The caller deletes "Temporary"
  // "Sound" first and checks "Sound"; nothing is started when the player is
  // not available.
  void warmUp();

 private:
  bool startPlayer();

  QString playerPath_;
  bool available_;
};

// The same check as a free function, for start-up code that has no QtSound yet.
inline bool soundPlayerAvailable(const QString& appFolder) { return QtSound::soundPlayerAvailable(appFolder); }

}  // namespace quarn
