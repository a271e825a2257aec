/*
 * Keeps the start dialog's state in step with the settings store. The constructor loads the
 * members from the store, the choice methods change a member and write it through, and close()
 * writes colour, level, sound and limit again from the members. The guest tick stays in memory and
 * is not written here. The sound state is held inverted: offersOn_ is true while sound is off,
 * because it names what the link offers.
 */
#include "game/start_choices.h"

#include <array>

#include "ai/levels.h"

namespace quarn {

namespace {

constexpr std::array<int, 10> kDesignCycle{0, 1, 3, 7, 8, 9, 4, 6, 5, 10};

const char* flag(bool on) { return on ? "1" : "0"; }

}  // namespace

// Compared as a double, so a stored 2.5 matches no entry and gives 0. The modulo closes the cycle:
// 7 at index 3 gives 8, and 10 at index 9 gives index 10 % 10 = 0, design 0.
int nextDesign(double design) {
  for (std::size_t i = 0; i < kDesignCycle.size(); ++i)
    if (design == kDesignCycle[i]) return kDesignCycle[(i + 1) % kDesignCycle.size()];
  return 0;
}

Rgb computerLabelColour(int design) { return design == 0 ? Rgb{32, 32, 32} : Rgb{255, 255, 255}; }

StartChoices::StartChoices(SettingsStore& settings, bool english, bool soundPlayerAvailable, int guestRound)
    : settings_(settings), english_(english) {
  DialogLoading_ = 1;
  offersOn_ = readInt(settings_, settings::kSound) == 0;
  colour_ = readInt(settings_, settings::kColor) == 1 ? ColourChoice::White : ColourChoice::Black;
  // Must follow the read of the fixed colour, which it overrides.
  if (readInt(settings_, settings::kColorAuto) == 1) colour_ = ColourChoice::WinnerBegins;
  const int level = readInt(settings_, settings::kLevel);
  levelIndex_ = ai::indexOf(ai::levelOf(level));
  limit_ = readInt(settings_, settings::kLimit) == 1;
  DialogLoading_ = 0;
  guest_ = guestRound == 1;
  // Comes after the stored sound state is read, since it replaces that state.
  if (!soundPlayerAvailable) {
    soundEnabled_ = false;
    offersOn_ = true;
  }
}

std::string_view StartChoices::soundLinkText() const {
  return (offersOn_ ? start_texts::kSoundOn : start_texts::kSoundOff).in(english_);
}

void StartChoices::chooseColour(ColourChoice c) {
  colour_ = c;
  switch (c) {
    case ColourChoice::WinnerBegins:
      // The fixed colour in the store is left as it was; close() keeps to the same rule.
      settings_.write(settings::kColorAuto, "1");
      break;
    case ColourChoice::Black:
      settings_.write(settings::kColor, "0");
      settings_.write(settings::kColorAuto, "0");
      break;
    case ColourChoice::White:
      settings_.write(settings::kColor, "1");
      settings_.write(settings::kColorAuto, "0");
      break;
  }
}

void StartChoices::chooseLevel(int index) {
  if (DialogLoading_ == 1) return;
  // The index is checked before it reaches the level table; the store receives the level's number,
  // not its list index.
  levelIndex_ = index >= 0 && index < static_cast<int>(ai::kLevels.size()) ? index : ai::indexOf(ai::defaultLevel());
  settings_.write(settings::kLevel, std::to_string(ai::kLevels[levelIndex_].number));
}

void StartChoices::setLimit(bool ticked) {
  limit_ = ticked;
  settings_.write(settings::kLimit, flag(ticked));
}

void StartChoices::clickSound() {
  if (!soundEnabled_) return;
  // Written before the flip: a link offering "Sound on" stores "1", then offers "Sound off".
  settings_.write(settings::kSound, flag(offersOn_));
  offersOn_ = !offersOn_;
}

int StartChoices::stepDesign() {
  const int design = nextDesign(readNumber(settings_, settings::kDesign));
  settings_.write(settings::kDesign, std::to_string(design));
  return design;
}

void StartChoices::close() {
  if (colour_ != ColourChoice::WinnerBegins) settings_.write(settings::kColor, flag(colour_ == ColourChoice::White));
  settings_.write(settings::kColorAuto, flag(colour_ == ColourChoice::WinnerBegins));
  settings_.write(settings::kLevel, std::to_string(ai::kLevels[levelIndex_].number));
  settings_.write(settings::kSound, flag(!offersOn_));
  settings_.write(settings::kLimit, flag(limit_));
}

std::string StartChoices::manualPath(const std::string& appFolder) const {
  return appFolder + std::string(texts::kManual.in(english_));
}

std::string StartChoices::updatePage() const {
  return webHost(settings_) + (english_ ? "/updates/en.php" : "/updates/");
}

std::string StartChoices::productPage() const {
  return webHost(settings_) + (english_ ? "/quarn/en.php" : "/quarn/");
}

}  // namespace quarn
