// Writes a profile file "Profil.txt" with the given identity and counters, in
// the game's own format, so that a test can start the real game as a player
// with a given activity index.
//   quarn-profile-maker ID WONY WONC > Profil.txt
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/profile.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: quarn-profile-maker ID WONY WONC\n");
    return 2;
  }
  quarn::ProfileData data;
  data.id = quarn::identityDigits(argv[1]);
  data.wonY = std::strtod(argv[2], nullptr);
  data.wonC = std::strtod(argv[3], nullptr);
  const std::string text = quarn::profileText(data, true);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}
