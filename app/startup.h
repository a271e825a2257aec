// The start-up helpers: the program folder, the player's profile folder from
// the environment, the single-instance guard with its minute stamp, and the
// platform choice before the application object exists. Everything but
// choosePlatform is plain C++, so the core tests check it too.
#pragma once

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "game/profile.h"
#include "base/settings.h"

namespace quarn {

// The folder with a separator at its end.
inline std::string withTrailingSeparator(std::string folder, char separator = '/') {
  if (folder.empty() || folder.back() != separator) folder += separator;
  return folder;
}

// The rest of the first of the environment entries ("name=value", the first
// 255 looked at) whose name is `name` without regard to case; found tells
// whether there was one.
inline std::string environmentValue(const std::vector<std::string>& environment, std::string_view name,
                                    bool* found) {
  const std::size_t n = std::min<std::size_t>(environment.size(), 255);
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& e = environment[i];
    if (e.size() <= name.size() || e[name.size()] != '=') continue;
    const bool same = std::equal(name.begin(), name.end(), e.begin(), [](char a, char b) {
      return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
    if (same) {
      *found = true;
      return e.substr(name.size() + 1);
    }
  }
  *found = false;
  return {};
}

// The home-path scan: the system root is the first two characters of
// appFolder followed by "\Windows\", or the first "SystemRoot=" entry; the
// home folder is the first "HomePath=" entry (empty without one), with the
// system root's drive put in front when it begins with a backslash. The
// profile folder is the home folder + "Quarn\".
inline std::string homePathProfileFolder(const std::vector<std::string>& environment, const std::string& appFolder) {
  bool found = false;
  std::string systemRoot = environmentValue(environment, "systemroot", &found);
  if (!found) systemRoot = appFolder.substr(0, 2) + "\\Windows\\";
  systemRoot = withTrailingSeparator(systemRoot, '\\');
  std::string home = environmentValue(environment, "homepath", &found);
  // A home path without its drive lies on the system's drive; none at all
  // is the root of the current drive.
  if (!home.empty() && home[0] == '\\') home = systemRoot.substr(0, 2) + home;
  return withTrailingSeparator(home, '\\') + "Quarn\\";
}

// This platform's scan: the first "HOME=" entry is the home folder; the
// profile folder is $HOME/Quarn/ ("/Quarn/" without one).
inline std::string homeProfileFolder(const std::vector<std::string>& environment) {
  bool found = false;
  return withTrailingSeparator(environmentValue(environment, "home", &found)) + "Quarn/";
}

// The scan of the platform the program runs on.
inline std::string profileFolderFromEnvironment(const std::vector<std::string>& environment,
                                                const std::string& appFolder) {
#ifdef _WIN32
  return homePathProfileFolder(environment, appFolder);
#else
  (void)appFolder;
  return homeProfileFolder(environment);
#endif
}

// The single-instance guard. "Temporary" "timestamp" holds the date text and
// hour and minute of the last refresh of a running copy.
class InstanceGuard {
 public:
  explicit InstanceGuard(SettingsStore& settings) : settings_(settings) {}
  // False when another copy has refreshed the stamp within this minute: the
  // program then ends at once, having written nothing. Otherwise the stamp
  // is written.
  bool claim(const LocalDateTime& now) {
    if (taken(now)) return false;
    settings_.write(settings::kTimestamp, minuteStamp(now));
    return true;
  }
  // Another copy has refreshed the stamp within this minute (nothing is written).
  bool taken(const LocalDateTime& now) {
    return settings_.read(settings::kTimestamp).value_or("") == minuteStamp(now);
  }
  // The stamp written: once the window's first frame is shown, then by
  // Timer7 every second.
  void refresh(const LocalDateTime& now) { settings_.write(settings::kTimestamp, minuteStamp(now)); }
  // The exit routine: a new start is allowed at once.
  void release() { settings_.write(settings::kTimestamp, ""); }

 private:
  SettingsStore& settings_;
};

// The Xft.dpi of the X resources text the desktop puts on the root window
// ("name:\tvalue" lines, as xrdb writes them), or 0 when it sets none or no
// positive number. Qt reads the same entry for the screen's logical dots per
// inch, which sets the device pixel ratio.
inline double xftDpiOf(std::string_view resources) {
  constexpr std::string_view kName = "Xft.dpi:";
  std::size_t at = 0;
  while (at < resources.size()) {
    std::size_t end = resources.find('\n', at);
    if (end == std::string_view::npos) end = resources.size();
    std::string_view line = resources.substr(at, end - at);
    at = end + 1;
    if (line.substr(0, kName.size()) != kName) continue;
    line.remove_prefix(kName.size());
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    double value = 0;
    std::size_t digits = 0;
    while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) {
      value = value * 10 + (line[digits] - '0');
      if (value > 1e6) return 0;
      ++digits;
    }
    return digits > 0 ? value : 0;
  }
  return 0;
}

// The desktop's Xft.dpi, read over a short connection of its own to the X
// display in DISPLAY, before the application object exists; 0 when there is
// none or no display answers. One round trip: call it on a thread.
double desktopXftDpi();

// On a Wayland session the game runs through XWayland (its own frame and the
// title-bar drag move the window there), unless QT_QPA_PLATFORM says
// otherwise. Call before the application object is made.
void choosePlatform();

// Starts, on a thread of its own, the work of the first font match (the
// fonts' index and configuration) while Qt connects to the display, before a
// QFont or a window can exist. (The first picture reads, which set up the
// image readers, are the icon's, on the first frame's threads.) Join the
// thread before the first window is built.
std::thread warmUp();

// A warm-up that runs on a thread of its own from the object's making; the
// object's end waits for it.
class WarmUpThread {
 public:
  explicit WarmUpThread(void (*work)());
  ~WarmUpThread();
  WarmUpThread(const WarmUpThread&) = delete;
  WarmUpThread& operator=(const WarmUpThread&) = delete;

 private:
  std::thread thread_;
};

// Made before the application object, it connects to the desktop's session
// bus. Qt's accessibility bridge asks for that connection when the window's
// first label gets its text, and Qt keeps the connection it made first (or
// the failure to make one) for the whole program, so the window no longer
// waits for it there. Without a session bus libdbus tries to launch one
// (dbus-launch), which forks the program: done here, the fork is of a
// program that has not loaded Qt's platform yet, and it runs beside the
// application object.
struct SessionBusWarmUp : WarmUpThread {
  SessionBusWarmUp();
};

// Made right after the application object, while the main thread builds the
// window, it fills Qt's font database: the database is read in full at the
// first font's use, which would otherwise be the window's first label. Make
// it after the application object, so that it ends first.
struct ApplicationWarmUp : WarmUpThread {
  ApplicationWarmUp();
};

}  // namespace quarn
