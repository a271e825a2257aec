// Fuzzes the profile file reader and the single-instance stamp: the input is
// the text of a "Profil.txt" that a player may have edited, cut or copied
// from elsewhere, then the stamp a settings store may hold. A file is either
// read (its last valid block replaces identity and counters) or ignored;
// what is read must be written back to a file that reads the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/startup.h"
#include "game/profile.h"
#include "base/random.h"
#include "base/settings.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const quarn::LocalDateTime now{2026, 12, 14, 13, 7, 42};

  if (const auto read = quarn::parseProfile(text)) {
    check(!read->id.empty() && read->id.find_first_not_of("0123456789") == std::string::npos);
    check(read->wonY >= 0 && read->wonC >= 0);
    for (const bool english : {true, false}) {
      const auto again = quarn::parseProfile(quarn::profileText(*read, english));
      check(again.has_value());
      check(again->wonY == read->wonY && again->wonC == read->wonC);
      check(again->id == read->id || again->id == "0");
    }
  }

  // Start-up with this file: either a new identity (empty file), the file's
  // values, or nothing changed.
  quarn::MemorySettings store;
  store.write(quarn::settings::kIdentity, "4711");
  store.write(quarn::settings::kWonY, "2.5");
  quarn::ScriptedRandom rnd;
  const bool changed = quarn::restoreProfile(text, store, now, rnd);
  const quarn::ProfileData after = quarn::profileFromSettings(store);
  if (!changed) check(after.id == "4711" && after.wonY == 2.5);
  check(after.id.find_first_not_of("0123456789") == std::string::npos);

  // The same bytes as a stored single-instance stamp: only the stamp of
  // this very minute refuses a start.
  quarn::MemorySettings stamps;
  stamps.write(quarn::settings::kTimestamp, text);
  quarn::InstanceGuard guard(stamps);
  check(guard.claim(now) == (text != quarn::minuteStamp(now)));
  return 0;
}
