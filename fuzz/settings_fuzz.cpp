// Fuzzes every settings value the game reads during a game: the input is a
// settings file (Section/Key=Value lines) that may hold anything a damaged or
// hand-edited store holds. A whole game is played on it by the built-in
// player in virtual time. Every value is either read or falls back to its
// key's default; nothing may crash, hang or trip a sanitizer, and the game
// must still end with one result.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/settings.h"
#include "sim/sim.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarn::sim::SelfplayOptions options;
  options.games = 1;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // Records: one key byte, then the value up to the next newline.
  while (!input.empty()) {
    // The setting by a leading byte, so that the fuzzer spends its time on
    // values, not on guessing key names.
    const auto& all = quarn::settings::kAll;
    const quarn::Setting& key = *all[static_cast<unsigned char>(input[0]) % all.size()];
    input.remove_prefix(1);
    const std::size_t end = input.find('\n');
    const std::string_view value = input.substr(0, end);
    options.common.sets.emplace_back(std::string(key.section), std::string(key.key), std::string(value));
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
  }
  const quarn::sim::SelfplayResult result = quarn::sim::runSelfplay(options);
  if (result.player + result.computer + result.draw != 1) std::abort();
  // The readers on their own, for values a game start does not reach.
  quarn::MemorySettings store;
  for (const auto& [section, key, value] : options.common.sets) {
    store.write(section, key, value);
    (void)quarn::readInt(store, section, key);
    (void)quarn::readNumber(store, section, key);
  }
  return 0;
}
