// The maker's web site: its host comes from the setting "Settings" "WebHost"
// (never written by the game), with one built-in default for every page the
// game opens: the statistics page, the privacy pages, the product and update
// pages.
#pragma once

#include <string>
#include <string_view>

#include "base/settings.h"

namespace quarn {

// A host under a reserved example domain until the real site exists; a build
// names its own with the CMake option QUARN_WEB_HOST.
#ifndef QUARN_WEB_HOST
#define QUARN_WEB_HOST "https://quarn.example.org"
#endif
inline constexpr std::string_view kDefaultWebHost = QUARN_WEB_HOST;

// Scheme and host (and port), without a trailing slash.
inline std::string webHost(SettingsStore& settings) {
  std::string host = settings.read(settings::kWebHost).value_or(std::string(kDefaultWebHost));
  while (!host.empty() && (host.back() == ' ' || host.back() == '/')) host.pop_back();
  while (!host.empty() && host.front() == ' ') host.erase(host.begin());
  if (host.empty()) host = std::string(kDefaultWebHost);
  return host;
}

}  // namespace quarn
