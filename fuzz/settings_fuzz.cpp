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

namespace {

// The keys the game reads; fuzz input picks among them by a leading byte so
// that the fuzzer spends its time on values, not on guessing key names.
constexpr std::string_view kKeys[][2] = {
    {"Settings", "Level"},      {"Settings", "Design"},     {"Settings", "Color"},
    {"Settings", "Color_auto"}, {"Settings", "Sound"},      {"Settings", "Limit"},
    {"Settings", "wonY"},       {"Settings", "wonC"},       {"Settings", "quick_exit"},
    {"Settings", "IntMove4"},   {"Settings", "IntMove4_g"}, {"Temporary", "timestamp"},
    {"Temporary", "Sound"},     {"Boot", "id"},             {"Boot", "pp"},
    {"Settings", "WebHost"},    {"Settings", "K1"},         {"Settings", "K2"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quarn::sim::SelfplayOptions options;
  options.games = 1;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // Records: one key byte, then the value up to the next newline.
  while (!input.empty()) {
    const auto& key = kKeys[static_cast<unsigned char>(input[0]) % std::size(kKeys)];
    input.remove_prefix(1);
    const std::size_t end = input.find('\n');
    const std::string_view value = input.substr(0, end);
    options.common.sets.emplace_back(std::string(key[0]), std::string(key[1]), std::string(value));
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
