// The per-user settings store as the game sees it: text values by section
// and key, read at the moment of use, written at the moment of change.
// The Qt store lives in app/; tests and the headless driver use MemorySettings.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quarn {

inline constexpr const char* kApplicationName = "Quarn gen5";

// One setting: where it lives in the store and what every reader gets while
// the key is missing. Readers and writers name the setting by its constant
// below, so each key is spelled once, next to its default.
struct Setting {
  std::string_view section;
  std::string_view key;
  std::string_view defaultValue;
};

namespace settings {
inline constexpr Setting kLevel{"Settings", "Level", "2"};                 // the computer's level, 1 to 3
inline constexpr Setting kDesign{"Settings", "Design", "3"};               // the board design
inline constexpr Setting kColor{"Settings", "Color", "0"};                 // the player's colour: 1 white, else black
inline constexpr Setting kColorAuto{"Settings", "Color_auto", "1"};        // 1: the winner of a game begins the next
inline constexpr Setting kSound{"Settings", "Sound", "1"};                 // 1: the game plays sounds
inline constexpr Setting kLimit{"Settings", "Limit", "0"};                 // 1: the move limit is on
inline constexpr Setting kWonY{"Settings", "wonY", "0"};                   // the player's points, halves included
inline constexpr Setting kWonC{"Settings", "wonC", "0"};                   // the computer's points
inline constexpr Setting kQuickExit{"Settings", "quick_exit", "0"};        // 1: the End key ends the program at once

// The trap memory: 1 once the computer has learnt the corner trap. Every key
// that starts with kTrapMemory.key reads its default; the guest's games keep
// their own lesson under the key with the guest suffix.
inline constexpr Setting kTrapMemory{"Settings", "IntMove4", "0"};
inline constexpr Setting kGuestTrapMemory{"Settings", "IntMove4_g", "0"};

inline constexpr Setting kTimestamp{"Temporary", "timestamp", ""};         // the single-instance guard's minute
inline constexpr Setting kSoundNumber{"Temporary", "Sound", ""};           // the sound the player process is to play
inline constexpr Setting kIdentity{"Boot", "id", "0"};                     // the player's identity digits
inline constexpr Setting kFirstRequest{"Boot", "pp", ""};                  // date and time of the first rank request

// Never written by the game; their readers hold the built-in values.
inline constexpr Setting kWebHost{"Settings", "WebHost", ""};              // the maker's site (game/web_host.h)
inline constexpr Setting kCheckK1{"Settings", "K1", ""};                   // the rank request's check multipliers
inline constexpr Setting kCheckK2{"Settings", "K2", ""};

// Every setting the game reads or writes.
inline constexpr std::array kAll{&kLevel,     &kDesign,       &kColor,       &kColorAuto,
                                 &kSound,     &kLimit,        &kWonY,        &kWonC,
                                 &kQuickExit, &kTrapMemory,   &kGuestTrapMemory,
                                 &kTimestamp, &kSoundNumber,  &kIdentity,    &kFirstRequest,
                                 &kWebHost,   &kCheckK1,      &kCheckK2};
}  // namespace settings

class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual std::optional<std::string> read(std::string_view section, std::string_view key) = 0;
  virtual void write(std::string_view section, std::string_view key, std::string_view value) = 0;
  virtual void remove(std::string_view section, std::string_view key) = 0;
  // Writes between beginBatch and the matching endBatch may reach the disk
  // together at endBatch: a store that syncs every write then syncs once.
  // A store without the notion ignores both.
  virtual void beginBatch() {}
  virtual void endBatch() {}

  // The same by the setting's constant. A store that overrides the three
  // above brings these in with `using SettingsStore::read, ...`.
  std::optional<std::string> read(const Setting& s) { return read(s.section, s.key); }
  void write(const Setting& s, std::string_view value) { write(s.section, s.key, value); }
  void remove(const Setting& s) { remove(s.section, s.key); }
};

// A batch of writes for the lifetime of the object (see beginBatch).
class SettingsBatch {
 public:
  explicit SettingsBatch(SettingsStore& store) : store_(store) { store_.beginBatch(); }
  ~SettingsBatch() { store_.endBatch(); }
  SettingsBatch(const SettingsBatch&) = delete;
  SettingsBatch& operator=(const SettingsBatch&) = delete;

 private:
  SettingsStore& store_;
};

// The default of every key, the one every reader uses: the default of its
// constant in settings::kAll. Keys starting with "IntMove4" (the trap memory)
// share one entry. An unknown key defaults to "".
std::string settingDefault(std::string_view section, std::string_view key);

// Reads the text, or the key's default when it is missing.
std::string readSetting(SettingsStore& store, std::string_view section, std::string_view key);
// Reads a number; a missing key or a text that is not a number reads as the
// key's default.
double readNumber(SettingsStore& store, std::string_view section, std::string_view key);
// readNumber rounded to the nearest integer.
int readInt(SettingsStore& store, std::string_view section, std::string_view key);
void writeNumber(SettingsStore& store, std::string_view section, std::string_view key, double value);

// The same by the setting's constant.
std::string readSetting(SettingsStore& store, const Setting& setting);
double readNumber(SettingsStore& store, const Setting& setting);
int readInt(SettingsStore& store, const Setting& setting);
void writeNumber(SettingsStore& store, const Setting& setting, double value);

// Numbers are stored with a decimal point whatever the locale; a decimal
// comma, as written by older versions under a German locale, reads too.
std::optional<double> parseNumber(std::string_view text);
std::string formatNumber(double value);

// A store in memory: the isolated store of tests and of the headless driver.
class MemorySettings : public SettingsStore {
 public:
  using SettingsStore::read, SettingsStore::write, SettingsStore::remove;
  std::optional<std::string> read(std::string_view section, std::string_view key) override;
  void write(std::string_view section, std::string_view key, std::string_view value) override;
  void remove(std::string_view section, std::string_view key) override;
  const std::map<std::pair<std::string, std::string>, std::string>& values() const { return values_; }

 private:
  std::map<std::pair<std::string, std::string>, std::string> values_;
};

}  // namespace quarn
