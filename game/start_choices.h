// The start dialog without its window: what each control shows after
// loading, what each choice writes to the settings store, the design cycle,
// the close action and the addresses of the manual and the web pages. The
// Qt dialog and the headless driver both use it, so they write the same.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "ai/levels.h"
#include "game/rgb.h"
#include "base/settings.h"
#include "game/texts.h"
#include "game/web_host.h"

namespace quarn {

// The entries of the colour list, in list order.
enum class ColourChoice { WinnerBegins = 0, Black = 1, White = 2 };

namespace start_texts {

inline constexpr TextPair kHelpTip{"Help", "Hilfe"};
inline constexpr TextPair kCloseTip{"Close", "Schließen"};
inline constexpr TextPair kStart{"Start Game", "Spiel starten"};
inline constexpr TextPair kDesign{"Change design", "Design ändern"};
inline constexpr TextPair kSoundOff{"Sound off", "Ton ausschalten"};
inline constexpr TextPair kSoundOn{"Sound on", "Ton einschalten"};
inline constexpr TextPair kColourLabel{"Your colour:", "Ihre Farbe:"};
inline constexpr std::array<TextPair, 3> kColours{{{"Winner begins", "Gewinner fängt an"},
                                                   {"Black", "Schwarz"},
                                                   {"White", "Weiß"}}};
inline constexpr TextPair kLevelLabel{"Difficulty:", "Schwierigkeitsgrad:"};
// The level list's entries, one per level of the computer, in its order.
inline constexpr auto kLevels = [] {
  std::array<TextPair, ai::kLevels.size()> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = {ai::kLevels[i].english, ai::kLevels[i].german};
  return names;
}();
inline constexpr TextPair kGuest{"Play this round as guest", "Diese Runde als Gast spielen"};
inline constexpr TextPair kGuestTip{"Rounds played as guest will not be counted",
                                    "Runden, die als Gast gespielt werden, fließen nicht in die Wertung ein"};
inline constexpr TextPair kLimit{"Finish game after 50 moves", "Spiel nach 50 Zügen beenden"};
inline constexpr TextPair kLimitTip{
    "Determines the winner after 50 turns. The colour with the most left pieces on the board wins.",
    "Ermittelt den Gewinner nach 50 Zügen. Es gewinnt die Farbe, von der noch die meisten Steine auf dem Brett "
    "liegen."};
inline constexpr std::string_view kVersion = "v5.02";
inline constexpr TextPair kVersionTip{"Click here to check for updates",
                                      "Klicken Sie hier, um zu prüfen, ob eine Aktualisierung verfügbar ist"};

}  // namespace start_texts

// The next design of the cycle 0 → 1 → 3 → 7 → 8 → 9 → 4 → 6 → 5 → 10 → 0;
// any other value goes to 0.
int nextDesign(double design);

// The colour of the "Der Computer ist am Zug." label for a design.
Rgb computerLabelColour(int design);

class StartChoices {
 public:
  // Loads what each control shows from the settings. guestRound is the
  // program's GuestRound; without a sound player the sound link is disabled
  // and offers "Sound on".
  StartChoices(SettingsStore& settings, bool english, bool soundPlayerAvailable, int guestRound);

  bool english() const { return english_; }

  // ---- What the controls show --------------------------------------------------
  ColourChoice colour() const { return colour_; }
  int levelIndex() const { return levelIndex_; }  // the entry of start_texts::kLevels
  bool limitTicked() const { return limit_; }
  bool guestTicked() const { return guest_; }
  bool soundLinkEnabled() const { return soundEnabled_; }
  std::string_view soundLinkText() const;
  bool loading() const { return DialogLoading_ == 1; }

  // ---- The player's choices, each written at once --------------------------------
  void chooseColour(ColourChoice c);
  // An index outside the list writes "Level" 2.
  void chooseLevel(int index);
  void setLimit(bool ticked);
  void toggleLimit() { setLimit(!limit_); }
  void setGuest(bool ticked) { guest_ = ticked; }
  void toggleGuest() { guest_ = !guest_; }
  // The sound link. Does nothing while the link is disabled.
  void clickSound();
  // Steps "Design" along its cycle and writes it; returns the new design.
  int stepDesign();
  // Esc or the close link: writes every choice once more. The exit routine
  // follows (the caller's).
  void close();

  // ---- Addresses -----------------------------------------------------------------
  // The manual below the program's folder (appFolder ends with a separator).
  std::string manualPath(const std::string& appFolder) const;
  // The maker's pages on the host of game/web_host.h.
  std::string updatePage() const;   // the version link
  std::string productPage() const;  // the logo area

 private:
  SettingsStore& settings_;
  bool english_;
  int DialogLoading_ = 0;
  ColourChoice colour_ = ColourChoice::Black;
  int levelIndex_ = 1;
  bool limit_ = false;
  bool guest_ = false;
  bool offersOn_ = false;
  bool soundEnabled_ = true;
};

}  // namespace quarn
